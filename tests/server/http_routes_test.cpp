// The HTTP side as a client sees it, request by request on a raw connection: routes, decoding, the
// refusals HTTP itself gives, and a kept connection.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "server/support/service_under_test.h"

namespace tommerly::testing {
namespace {

// Sends `request` on a connection of its own and reads until the service closes it (or 5 s pass).
std::string Exchange(int port, const std::string& request) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string got;
    if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::send(s, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        char buf[4096];
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{s, POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) continue;
            const ssize_t n = ::recv(s, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
        }
    }
    if (s >= 0) ::close(s);
    return got;
}

// The status of every answer in `text`, in order.
std::vector<int> Statuses(const std::string& text) {
    std::vector<int> out;
    for (size_t at = text.find("HTTP/1."); at != std::string::npos; at = text.find("HTTP/1.", at + 1))
        out.push_back(std::stoi(text.substr(at + 9, 3)));
    return out;
}

TEST(HttpRoutes, EachRequestGetsItsStatusFromTheRightPlace) {
    ServiceUnderTest s(Engine::Sqlite, {.MaxBodyBytes = 2048, .MaxEntries = 10, .MaxPage = 100});
    TOMMERLY_NEED_SERVICE(s);
    const std::string bas = s.Token("bas");
    ASSERT_EQ(s.Post("361580", Lines({EntryLine({.Id = NewId()})}), bas).Status, 200);
    const std::string leder = s.Token("leder");
    const std::string auth = "Authorization: Bearer " + leder + "\r\n";
    const std::string close = "Connection: close\r\n\r\n";

    struct Case {
        const char* Name;
        std::string Request;
        std::vector<int> Statuses;
        std::string BodyHas;
    };
    const Case cases[] = {
        {"health", "GET /v1/health HTTP/1.1\r\n" + close, {200}, R"({"ok":true})"},
        {"health over HTTP/1.0, closed after", "GET /v1/health HTTP/1.0\r\n\r\n", {200}, R"({"ok":true})"},
        {"two requests on one kept connection",
         "GET /v1/health HTTP/1.1\r\n\r\nGET /v1/projects/361580/observations HTTP/1.1\r\n" + auth + close,
         {200, 200},
         "Demo Bas"},
        {"a project id spelt with an escape",
         "GET /v1/projects/36%31580/observations HTTP/1.1\r\n" + auth + close,
         {200},
         "Demo Bas"},
        {"a query spelt with escapes",
         "GET /v1/projects/361580/observations?%6cimit=%31%30%31 HTTP/1.1\r\n" + auth + close,
         {400},
         "limit must be 1 to 100"},
        {"an escaped escape is decoded once",
         "GET /v1/projects/36%2531580/observations HTTP/1.1\r\n" + auth + close,
         {404},
         "36%31580"},
        {"without a token",
         "GET /v1/projects/361580/observations HTTP/1.1\r\n" + close,
         {401},
         "device token"},
        {"an unknown address", "GET /v1/nothing HTTP/1.1\r\n" + close, {404}, "no such address"},
        {"a path below the project's",
         "GET /v1/projects/361580/x/observations HTTP/1.1\r\n" + close,
         {404},
         "no such address"},
        {"health by another method", "DELETE /v1/health HTTP/1.1\r\n" + close, {404}, "no such address"},
        {"not HTTP", "HELLO\r\n\r\n", {400}, "not understood"},
        {"a broken header field",
         "GET /v1/health HTTP/1.1\r\nno colon here\r\n\r\n",
         {400},
         "not understood"},
        {"a request line over the head's bound",
         "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n",
         {431},
         "over 16384 bytes"},
        {"a body said to be over the limit",
         "POST /v1/projects/361580/observations HTTP/1.1\r\nContent-Length: 5000\r\n\r\n",
         {413},
         "limit"},
        {"a chunked body that grows over the limit",
         "POST /v1/projects/361580/observations HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1000\r\n" +
             std::string(4096, 'x') + "\r\n0\r\n\r\n",
         {413},
         "limit"},
    };
    for (const Case& c : cases) {
        const std::string answer = Exchange(s.Port(), c.Request);
        EXPECT_EQ(Statuses(answer), c.Statuses) << c.Name << ": " << answer.substr(0, 300);
        EXPECT_NE(answer.find(c.BodyHas), std::string::npos) << c.Name << ": " << answer.substr(0, 300);
        if (!c.Statuses.empty() && c.Statuses.back() == 401) {
            EXPECT_NE(answer.find("WWW-Authenticate: Bearer"), std::string::npos) << c.Name;
        }
    }
}

}  // namespace
}  // namespace tommerly::testing
