// Clients that hold connections open by sending their request head slowly, or without end: the service
// keeps answering everyone else, drops them by its deadline, and keeps its memory.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "server/support/service_under_test.h"
#include "support/sync_service.h"
#include "support/temp_dir.h"

namespace tommerly::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A socket of this process, closed when it goes.
class Socket {
  public:
    explicit Socket(int fd = -1) : _fd(fd) {}
    Socket(Socket&& o) noexcept : _fd(std::exchange(o._fd, -1)) {}
    Socket& operator=(Socket&& o) noexcept {
        std::swap(_fd, o._fd);
        return *this;
    }
    ~Socket() {
        if (_fd >= 0) ::close(_fd);
    }
    int Fd() const { return _fd; }
    bool Send(const std::string& text) const {
        return _fd >= 0 &&
               ::send(_fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }
    // What arrives within `ms`, until the other side closes; empty when nothing came.
    std::string Read(int ms) const {
        std::string got;
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        char buf[4096];
        while (Clock::now() < until) {
            pollfd p{_fd, POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (::poll(&p, 1, static_cast<int>(std::max<int64_t>(left, 1))) <= 0) break;
            const ssize_t n = ::recv(_fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
            if (got.find("\r\n\r\n") != std::string::npos && got.find("}") != std::string::npos) break;
        }
        return got;
    }

  private:
    int _fd;
};

// A connection to 127.0.0.1:`port` from the loopback address `from` (127.0.0.0/8 is all this machine's).
Socket Connect(int port, const std::string& from = "127.0.0.1") {
    Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (s.Fd() < 0) return s;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s.Fd(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(s.Fd(), reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
        return Socket();
    return s;
}

int StatusOf(const std::string& answer) {
    if (!answer.starts_with("HTTP/1.1 ") || answer.size() < 12) return 0;
    return std::stoi(answer.substr(9, 3));
}

// This test process may need more descriptors than a default soft limit gives.
bool RaiseFileLimit(rlim_t needed) {
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) != 0) return false;
    if (r.rlim_cur >= needed) return true;
    r.rlim_cur = std::min(std::max(needed, r.rlim_cur), r.rlim_max);
    if (r.rlim_cur < needed && r.rlim_max != RLIM_INFINITY) r.rlim_max = r.rlim_cur = needed;  // root may
    return setrlimit(RLIMIT_NOFILE, &r) == 0 && getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur >= needed;
}

// Resident memory of a process, in kB, from /proc.
long VmRssKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    return -1;
}

// One health check on a connection of its own: its status and how long the answer took.
std::pair<int, std::chrono::milliseconds> Health(int port) {
    const auto start = Clock::now();
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(2, 0);
    c.set_read_timeout(2, 0);
    const auto r = c.Get("/v1/health");
    return {r ? r->status : 0, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)};
}

// 1000 connections from 20 loopback addresses (under the per-address bound) each send a request line and
// then one header line every 2 s: health answers within 1 s all the while, and each of the 1000, when it
// finally ends its head, is answered, so the service held every one of them at once.
TEST(SlowClients, HealthAnswersWithinASecondWhileAThousandClientsTrickleTheirHeads) {
    constexpr int Clients = 1000, Addresses = 20, Lines = 2;
    ASSERT_TRUE(RaiseFileLimit(Clients + 200)) << "this test needs " << Clients + 200 << " open files";
    TempDir data;
    SyncService service(TOMMERLY_SYNC_PROGRAM, data.Path());
    std::string error;
    ASSERT_TRUE(service.Start(error)) << error;

    std::vector<Socket> slow;
    for (int i = 0; i < Clients; ++i) {
        slow.push_back(Connect(service.Port(), "127.0.1." + std::to_string(1 + i % Addresses)));
        ASSERT_GE(slow.back().Fd(), 0) << "connection " << i;
        ASSERT_TRUE(slow.back().Send("GET /v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n")) << "connection " << i;
    }

    std::atomic<bool> trickling{true};
    std::vector<std::pair<int, std::chrono::milliseconds>> checks;
    std::thread checker([&] {
        while (trickling) {
            checks.push_back(Health(service.Port()));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    for (int line = 0; line < Lines; ++line) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        for (int i = 0; i < Clients; ++i)
            EXPECT_TRUE(slow[i].Send("X-Slow-" + std::to_string(line) + ": a\r\n")) << "connection " << i;
    }
    trickling = false;
    checker.join();

    ASSERT_GE(checks.size(), 10u);
    const auto slowest = std::max_element(checks.begin(), checks.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
    std::printf("%zu health checks while %d clients trickled; the slowest took %lld ms\n", checks.size(),
                Clients, static_cast<long long>(slowest->second.count()));
    for (size_t i = 0; i < checks.size(); ++i) {
        EXPECT_EQ(checks[i].first, 200) << "health check " << i;
        EXPECT_LT(checks[i].second.count(), 1000) << "health check " << i;
    }
    int answered = 0;
    for (int i = 0; i < Clients; ++i) {
        ASSERT_TRUE(slow[i].Send("Connection: close\r\n\r\n")) << "connection " << i;
    }
    for (int i = 0; i < Clients; ++i)
        answered += StatusOf(slow[i].Read(3000)) == 200;
    EXPECT_EQ(answered, Clients);
}

// A head that is still not whole when its deadline passes is dropped unanswered, however steadily it
// trickles.
TEST(SlowClients, AHeadStillTricklingAtItsDeadlineIsDroppedUnanswered) {
    server::HttpServer::Options http;
    http.HeadSeconds = 2;
    ServiceUnderTest s(Engine::Sqlite, {}, http);
    TOMMERLY_NEED_SERVICE(s);
    Socket c = Connect(s.Port());
    ASSERT_TRUE(c.Send("GET /v1/health HTTP/1.1\r\n"));
    const auto start = Clock::now();
    std::string answer;
    bool closed = false;
    for (int line = 0; line < 16 && !closed; ++line) {
        c.Send("X-Slow: a\r\n");
        pollfd p{c.Fd(), POLLIN, 0};
        if (::poll(&p, 1, 500) > 0) {
            char buf[512];
            const ssize_t n = ::recv(c.Fd(), buf, sizeof buf, 0);
            if (n > 0) answer.append(buf, static_cast<size_t>(n));
            closed = n <= 0;
        }
    }
    const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_TRUE(closed) << "still open after " << after << " ms";
    EXPECT_GE(after, 1500);
    EXPECT_LE(after, 4000);
    EXPECT_EQ(answer, "");
    EXPECT_EQ(Health(s.Port()).first, 200);
}

// One address holds at most its bound of connections: the next is answered 503 at once and closed, while
// another address is served; a place given back is taken again.
TEST(SlowClients, OneAddressHoldsAtMostItsBoundOfConnections) {
    server::HttpServer::Options http;
    http.MaxConnectionsPerAddress = 4;
    ServiceUnderTest s(Engine::Sqlite, {}, http);
    TOMMERLY_NEED_SERVICE(s);
    std::vector<Socket> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(Connect(s.Port(), "127.0.2.1"));
        ASSERT_TRUE(held.back().Send("GET /v1/health HTTP/1.1\r\n"));
    }
    // The service takes connections in its own time: the refusal shows once all four are its.
    std::string refused;
    for (int attempt = 0; attempt < 20 && StatusOf(refused) != 503; ++attempt) {
        Socket fifth = Connect(s.Port(), "127.0.2.1");
        refused = fifth.Read(500);
    }
    EXPECT_EQ(StatusOf(refused), 503) << refused;
    EXPECT_NE(refused.find("too many connections from this address"), std::string::npos) << refused;
    EXPECT_EQ(Health(s.Port()).first, 200);

    held.pop_back();
    std::string served;
    for (int attempt = 0; attempt < 20 && StatusOf(served) != 200; ++attempt) {
        Socket again = Connect(s.Port(), "127.0.2.1");
        again.Send("GET /v1/health HTTP/1.1\r\nConnection: close\r\n\r\n");
        served = again.Read(1000);
    }
    EXPECT_EQ(StatusOf(served), 200) << served;
}

// The program takes its bound per address from the command line.
TEST(SlowClients, TheProgramsBoundPerAddressIsItsOption) {
    TempDir data;
    SyncService service(TOMMERLY_SYNC_PROGRAM, data.Path());
    std::string error;
    ASSERT_TRUE(service.Start(error, {"--max-per-address", "2"})) << error;
    std::vector<Socket> held;
    for (int i = 0; i < 2; ++i) {
        held.push_back(Connect(service.Port(), "127.0.3.1"));
        ASSERT_TRUE(held.back().Send("GET /v1/health HTTP/1.1\r\n"));
    }
    std::string refused;
    for (int attempt = 0; attempt < 20 && StatusOf(refused) != 503; ++attempt)
        refused = Connect(service.Port(), "127.0.3.1").Read(500);
    EXPECT_EQ(StatusOf(refused), 503) << refused;
    EXPECT_EQ(Health(service.Port()).first, 200);
}

// One connection sends header lines without end, up to 200 MB: it is answered 431 after a small head, and
// the service's resident memory ends within 10 % of where it began.
TEST(SlowClients, AFloodOfHeaderLinesIsRefused431AndLeavesTheMemoryAsItWas) {
    TempDir data;
    SyncService service(TOMMERLY_SYNC_PROGRAM, data.Path());
    std::string error;
    ASSERT_TRUE(service.Start(error)) << error;
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(Health(service.Port()).first, 200);
    const long before = VmRssKb(service.Pid());
    ASSERT_GT(before, 0);

    constexpr size_t Flood = 200u << 20;
    Socket c = Connect(service.Port());
    ASSERT_TRUE(c.Send("GET /v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    const std::string line = "X-Flood: " + std::string(1000, 'a') + "\r\n";
    std::string chunk;
    while (chunk.size() < 64 * 1024)
        chunk += line;
    std::string answer;
    size_t sent = 0;
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (sent < Flood && Clock::now() < until) {
        pollfd p{c.Fd(), POLLIN | POLLOUT, 0};
        if (::poll(&p, 1, 1000) <= 0) continue;
        if (p.revents & POLLIN) {
            char buf[4096];
            const ssize_t n = ::recv(c.Fd(), buf, sizeof buf, 0);
            if (n <= 0) break;
            answer.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (p.revents & (POLLERR | POLLHUP)) break;
        const ssize_t n = ::send(c.Fd(), chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN) break;
        if (n > 0) sent += static_cast<size_t>(n);
    }
    answer += c.Read(500);
    EXPECT_EQ(StatusOf(answer), 431) << answer.substr(0, 200);
    EXPECT_LT(sent, Flood) << "the service read the whole flood";
    EXPECT_EQ(Health(service.Port()).first, 200);
    const long after = VmRssKb(service.Pid());
    EXPECT_LE(after, before + before / 10) << "VmRSS " << before << " kB before, " << after << " kB after, "
                                           << sent / 1024 << " kB of head sent";
    std::printf("service VmRSS %ld kB before the flood, %ld kB after; %zu kB sent before the refusal\n",
                before, after, sent / 1024);
}

}  // namespace
}  // namespace tommerly::testing
