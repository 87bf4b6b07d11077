#include <fmt/format.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/common/date_format.h"
#include "core/common/date_time_offset.h"
#include "core/org/demo_org.h"
#include "server/access/directory.h"
#include "server/api/sync_api.h"
#include "server/cli/service_command.h"
#include "server/http/http_server.h"
#include "server/storage/open_store.h"

using namespace tommerly;

namespace {

// Ticks between 0001-01-01 and the Unix epoch.
constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000LL;

core::DateTimeOffset UtcNow() {
    using namespace std::chrono;
    // A tick is 100 ns: one second after the Unix epoch, 1'000'000'000 / 100 adds 10'000'000
    // ticks, giving 621'355'968'010'000'000.
    const auto since = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return core::DateTimeOffset::FromUtcTicks(UnixEpochTicks + since / 100);
}

void Log(const std::string& line) {
    std::fprintf(stderr, "tommerly-sync: %s: %s\n", core::DateFormat::RoundTrip(UtcNow()).c_str(),
                 line.c_str());
}

int Serve(const server::ServiceCommand& c) {
    // Stop signals are taken by one thread that stops the server, so that a stop never lands inside a
    // handler.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    signal(SIGPIPE, SIG_IGN);

    auto store = server::OpenStore(c.Db, c.DataDir, c.Threads);
    server::Directory directory(core::DemoOrg::Seed());
    server::SyncApi::Limits limits;
    limits.MaxBodyBytes = c.MaxBodyBytes;
    server::SyncApi api(*store, directory, UtcNow, limits, Log);
    server::HttpServer::Options options;
    options.Host = c.Host;
    options.Port = c.Port;
    options.Threads = c.Threads;
    options.TlsCert = c.TlsCert;
    options.TlsKey = c.TlsKey;
    options.MaxConnectionsPerAddress = c.MaxConnectionsPerAddress;
    options.WebDir = c.WebDir;
    // Every waiting client holds a descriptor: the soft limit goes up to the hard one, and the service
    // keeps some for its database and files.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        getrlimit(RLIMIT_NOFILE, &files);
        if (files.rlim_cur != RLIM_INFINITY &&
            files.rlim_cur < static_cast<rlim_t>(options.MaxConnections) + 64)
            options.MaxConnections = std::max(1, static_cast<int>(files.rlim_cur) - 64 - c.Threads);
    }
    server::HttpServer http(api, options);
    std::string error;
    if (!http.Bind(error)) {
        Log(error);
        return 1;
    }
    std::printf("tommerly-sync: listening on %s://%s:%d (%s)\n", c.TlsCert.empty() ? "http" : "https",
                c.Host.c_str(), http.Port(), store->Engine());
    if (!c.WebDir.empty()) std::printf("tommerly-sync: the phone build from %s at /\n", c.WebDir.c_str());
    std::fflush(stdout);

    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stops, &sig);
        http.Stop();
    });
    http.Run();
    // Run returns on its own only when listening failed; wake the stopper so it can be joined.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return 0;
}

int Token(const server::ServiceCommand& c) {
    auto store = server::OpenStore(c.Db, c.DataDir, 1);
    server::Directory directory(core::DemoOrg::Seed());
    server::Devices devices(*store, directory);
    const auto issued = devices.Issue(c.Account, UtcNow());
    if (!issued.Token) {
        Log(issued.Error);
        return 1;
    }
    std::printf("%s\n", issued.Token->c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto c = server::ServiceCommand::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!c) {
        std::fprintf(stderr, "tommerly-sync: %s\n%s", error.c_str(), server::ServiceCommand::Usage().c_str());
        return 2;
    }
    try {
        switch (c->What) {
            case server::ServiceCommand::Verb::Serve:
                return Serve(*c);
            case server::ServiceCommand::Verb::Token:
                return Token(*c);
            case server::ServiceCommand::Verb::Help:
                std::fputs(server::ServiceCommand::Usage().c_str(), stdout);
        }
    } catch (const server::StoreError& e) {
        Log(e.what());
        return 1;
    }
    return 0;
}
