#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "server/support/service_under_test.h"

namespace tommerly::testing {
namespace {

// Sends the head of a request and part of its body, then goes away, as a phone does that loses its
// network halfway.
void SendHalfAndHangUp(int port, const std::string& token, const std::string& body, size_t bytesSent) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    const std::string head =
        "POST /v1/projects/361580/observations HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Authorization: Bearer " +
        token + "\r\nContent-Type: application/x-ndjson\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n";
    const std::string sent = head + body.substr(0, bytesSent);
    ASSERT_EQ(write(s, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    close(s);
}

class CutBody : public ::testing::TestWithParam<Engine> {};

TEST_P(CutBody, ARequestCutOffMidBodyStoresNothing) {
    ServiceUnderTest s(GetParam());
    TOMMERLY_NEED_SERVICE(s);
    const std::string bas = s.Token("bas");
    const std::string body = Lines(
        {EntryLine({.Id = NewId()}), EntryLine({.Id = NewId(), .ElementId = 8}), EntryLine({.Id = NewId()})});
    // Cut inside the first line, at a line end (the first entries whole), and one byte short of the end.
    const size_t firstLine = body.find('\n') + 1;
    for (size_t cut : {size_t(40), firstLine, body.size() - 1}) {
        SendHalfAndHangUp(s.Port(), bas, body, cut);
        // The service has seen the hang-up once it answers the next request on another connection.
        ASSERT_EQ(s.Get("361580", "", bas).Status, 200);
        EXPECT_EQ(s.Store().Count("361580"), 0) << "cut after " << cut << " of " << body.size() << " bytes";
    }
    // The whole request afterwards is stored as usual.
    EXPECT_EQ(s.Post("361580", body, bas).Status, 200);
    EXPECT_EQ(s.Store().Count("361580"), 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, CutBody, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return std::string(EngineName(info.param)); });

}  // namespace
}  // namespace tommerly::testing
