// Loads one sync service with N devices at once, each sending M observations in batches, and measures
// observations per second and the 99th percentile of a batch's latency. The same rows also go straight into
// the service's own store in the same run (same batches, same number of threads, no HTTP, no token, no
// parsing), so each figure is also given as a ratio to what the store does without the rest of the service.
// That is not the database alone: the store's own work (grouping, the latest instant of each subject) is in
// both. bench_sync_throughput holds the service program against a plain insert loop. At the end the count
// stored must be N × M, else the run fails.
#include <fmt/format.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/checking/observation.h"
#include "core/common/date_format.h"
#include "core/common/guid.h"
#include "core/org/demo_org.h"
#include "core/storage/ndjson.h"
#include "server/access/directory.h"
#include "server/api/sync_api.h"
#include "server/http/http_server.h"
#include "server/org/demo_seed.h"
#include "server/org/org_store.h"
#include "server/storage/open_store.h"
#include "support/postgres_cluster.h"
#include "support/temp_dir.h"

using namespace tommerly;
using Clock = std::chrono::steady_clock;

namespace {

// Compares the sync service with plain inserts by running both in one process against one store.
// For each pair of engine and device count, main prepares a new folder or database and calls
// RunOne, which starts the HTTP server on loopback and builds all tokens, entries and rows up
// front. RunOne then passes Measure two workloads, first the bare inserts and then the HTTP posts.
// Both end up in the same store and are told apart only by project id, which the final counts rely
// on. Each run prints one table row, and its verdict feeds the exit status.
constexpr const char* Project = "361580";
constexpr const char* BareProject = "bare-361580";

// Id is what a token is issued for and what the bare rows carry as account; Name goes into the
// observation's Who.
struct Account {
    const char* Id;
    const char* Name;
};
// Everyone who may record on the model project.
constexpr Account Writers[] = {
    {"bas", "Demo Bas"}, {"leder", "Demo Leder"}, {"arbeider", "Demo Arbeider"}, {"firma", "Vensa Bygg AS"}};

core::DateTimeOffset UtcNow() {
    using namespace std::chrono;
    constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000LL;
    // A tick is 100 ns, hence the division: one second past the Unix epoch is 1,000,000,000 ns, or
    // 10,000,000 ticks on top of the constant.
    const auto since = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return core::DateTimeOffset::FromUtcTicks(UnixEpochTicks + since / 100);
}

// Device d's observation i, as the app queues it.
core::OutboxEntry Entry(int d, int i, const std::string& who) {
    core::Observation o;
    // Stays within 1 to 400, and spreads the devices' starting points: device 0 begins at 1,
    // device 1 at 7919 % 400 + 1 = 320. A device with more than 400 observations comes back to its
    // first elements.
    o.ElementId = 1 + (d * 7919 + i) % 400;
    o.Verdict = i % 5 == 0 ? core::Verdict::Avvik : core::Verdict::Godkjent;
    o.MeasuredMm = 2400 + i % 13;
    o.Who = who;
    o.At = core::DateTimeOffset::FromUtcTicks(UtcNow().UtcTicks(), core::TimeSpan::FromHours(1));
    core::OutboxEntry e;
    e.Id = core::Guid::New().Text();
    e.Kind = "observation";
    e.Payload = core::Ndjson::Line(o);
    e.ProjectId = Project;
    e.CreatedAt = UtcNow();
    return e;
}

// Parses the payload back to get the element and time the row needs. The optionals are
// dereferenced unchecked, so e must come from Entry, which fills Kind and Payload.
server::ObservationRow Row(const core::OutboxEntry& e, const std::string& account) {
    const auto o = core::Ndjson::ParseObservation(*e.Payload);
    return {e.Id,
            BareProject,
            account,
            "bare-device",
            *e.Kind,
            *e.Payload,
            e.ModelVersion,
            core::DateFormat::RoundTrip(e.CreatedAt),
            "e:" + std::to_string(o->ElementId),
            o->At.UtcTicks(),
            core::DateFormat::RoundTrip(UtcNow())};
}

// Measure leaves Stored at 0; RunOne fills it from the store afterwards. Failures mixes units,
// whole batches and single refused entries, so only zero or non-zero is meaningful.
struct Figures {
    double PerSecond = 0;
    double P99Ms = 0;
    int64_t Stored = 0;
    int Failures = 0;
};

// Nearest-rank percentile, on a copy because it sorts. With 200 latencies the rank is 198, so
// index 197 is returned and two slower batches lie above it; with one latency it is index 0.
double P99(std::vector<double> ms) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    const size_t at = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(ms.size()))) - 1;
    return ms[std::min(at, ms.size() - 1)];
}

// Runs `work(device, latencies)` on one thread per device, all released at once.
template <class Work>
Figures Measure(int devices, int total, Work work) {
    // One vector per device, sized before any thread starts, so the threads append without a lock
    // and no element moves under them.
    std::vector<std::vector<double>> latencies(static_cast<size_t>(devices));
    std::atomic<int> failures{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    // d is captured by value because the loop changes it while earlier threads are already
    // running.
    for (int d = 0; d < devices; ++d)
        threads.emplace_back([&, d] {
            while (!go.load())
                std::this_thread::yield();
            failures += work(d, latencies[static_cast<size_t>(d)]);
        });
    // Read before the gate opens, so no work escapes the clock, while the cost of creating the
    // threads stays outside it.
    const auto start = Clock::now();
    go = true;
    // The joins must come before the latencies are read. They also make the elapsed time that of
    // the slowest device.
    for (auto& t : threads)
        t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (const auto& l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    // The rate counts observations attempted, not stored: 5000 in 2 seconds gives 2500 even if
    // some failed.
    return {total / seconds, P99(all), 0, failures.load()};
}

// Every engine is run with every device count. Batch is a divisor in RunOne and must stay above
// zero, which main ensures by raising the numbers it reads to at least 1.
struct Options {
    std::vector<int> Devices = {10, 100};
    int Observations = 500;
    int Batch = 25;
    std::vector<std::string> Engines = {"sqlite", "postgresql"};
    int Threads = 16;
};

bool RunOne(const std::string& engine, int devices, const Options& opt, const std::string& db,
            const std::string& dataDir) {
    auto store = server::OpenStore(db, dataDir, opt.Threads);
    auto org = server::OpenOrgStore(db, dataDir);
    server::DemoSeed::Into(*org, TOMMERLY_ASSETS_DIR, UtcNow());
    server::Directory directory(*org);
    server::SyncApi api(*store, directory, UtcNow, {});
    server::HttpServer::Options options;
    options.Host = "127.0.0.1";
    options.Port = 0;
    options.Threads = opt.Threads;
    // Every simulated device connects from 127.0.0.1.
    options.MaxConnectionsPerAddress = std::max(options.MaxConnectionsPerAddress, devices);
    server::HttpServer http(api, options);
    std::string error;
    if (!http.Bind(error)) {
        std::fprintf(stderr, "sync_load: %s\n", error.c_str());
        return false;
    }
    std::thread serving([&] { http.Run(); });

    // Every device's batches, made before the clock starts.
    const int batches = (opt.Observations + opt.Batch - 1) / opt.Batch;
    std::vector<std::string> tokens;
    std::vector<std::vector<std::vector<core::OutboxEntry>>> work(static_cast<size_t>(devices));
    for (int d = 0; d < devices; ++d) {
        const Account& a = Writers[d % 4];
        tokens.push_back(*api.Registry().Issue(a.Id, UtcNow()).Token);
        for (int b = 0, i = 0; b < batches; ++b) {
            auto& batch = work[static_cast<size_t>(d)].emplace_back();
            for (int k = 0; k < opt.Batch && i < opt.Observations; ++k, ++i)
                batch.push_back(Entry(d, i, a.Name));
        }
    }
    const int total = devices * opt.Observations;

    // The database alone: the same rows (under other ids and a project of their own), the same batches.
    std::vector<std::vector<std::vector<server::ObservationRow>>> rows(static_cast<size_t>(devices));
    for (int d = 0; d < devices; ++d)
        for (const auto& batch : work[static_cast<size_t>(d)]) {
            auto& r = rows[static_cast<size_t>(d)].emplace_back();
            for (const auto& e : batch) {
                auto copy = e;
                copy.Id = core::Guid::New().Text();
                r.push_back(Row(copy, Writers[d % 4].Id));
            }
        }
    Figures bare = Measure(devices, total, [&](int d, std::vector<double>& lat) {
        int failed = 0;
        for (const auto& batch : rows[static_cast<size_t>(d)]) {
            const auto t0 = Clock::now();
            try {
                store->Insert(batch);
            } catch (const server::StoreError& e) {
                ++failed;
            }
            lat.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        return failed;
    });
    bare.Stored = store->Count(BareProject);

    // The service: each batch one request on a fresh connection, as the app's sender makes it.
    Figures service = Measure(devices, total, [&](int d, std::vector<double>& lat) {
        int failed = 0;
        for (const auto& batch : work[static_cast<size_t>(d)]) {
            std::string body;
            for (const auto& e : batch)
                body += core::Ndjson::Line(e) + "\n";
            const auto t0 = Clock::now();
            httplib::Client c("127.0.0.1", http.Port());
            c.set_read_timeout(30, 0);
            c.set_tcp_nodelay(true);
            auto r = c.Post(fmt::format("/v1/projects/{}/observations", Project).c_str(),
                            {{"Authorization", "Bearer " + tokens[static_cast<size_t>(d)]}}, body,
                            "application/x-ndjson");
            lat.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            if (!r || r->status != 200) {
                if (++failed <= 2)
                    std::fprintf(stderr, "sync_load: device %d: %s\n", d,
                                 r ? fmt::format("HTTP {}: {}", r->status, r->body).c_str()
                                   : httplib::to_string(r.error()).c_str());
                continue;
            }
            const auto j = nlohmann::json::parse(r->body);
            for (const auto& res : j["results"])
                if (res["status"] != "stored") ++failed;
        }
        return failed;
    });
    service.Stored = store->Count(Project);
    http.Stop();
    serving.join();

    const bool ok =
        service.Stored == total && bare.Stored == total && service.Failures == 0 && bare.Failures == 0;
    std::printf("%-10s %7d %9d %12.0f %12.0f %7.2f %11.2f %11.2f %7.2f %9lld %s\n", engine.c_str(), devices,
                total, service.PerSecond, bare.PerSecond, bare.PerSecond / service.PerSecond, service.P99Ms,
                bare.P99Ms, service.P99Ms / bare.P99Ms, static_cast<long long>(service.Stored),
                ok ? "ok" : "COUNT OR ANSWERS WRONG");
    std::fflush(stdout);
    if (!ok)
        std::fprintf(stderr,
                     "sync_load: stored %lld by the service and %lld bare, %d and %d failures; expected %d\n",
                     static_cast<long long>(service.Stored), static_cast<long long>(bare.Stored),
                     service.Failures, bare.Failures, total);
    return ok;
}

// Drops empty pieces, so "10,,100" gives 10 and 100. When no comma is left, the end of the string
// stands in for it, and start then passes the size and ends the loop.
std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= s.size()) {
        const size_t comma = std::min(s.find(',', start), s.size());
        if (comma > start) out.push_back(s.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

}  // namespace

// Returns 0 when every run was right, 1 when a run or the database failed, and 2 for bad
// arguments. An unknown engine is noticed only when its turn comes, after earlier engines have
// run.
int main(int argc, char** argv) {
    Options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!v) {
            std::fprintf(stderr, "sync_load: %s needs a value\n", a.c_str());
            return 2;
        }
        ++i;
        if (a == "--devices") {
            opt.Devices.clear();
            // atoi gives 0 for text that is not a number, so such an entry becomes 1 device.
            for (const auto& n : Split(v))
                opt.Devices.push_back(std::max(1, std::atoi(n.c_str())));
        } else if (a == "--observations") {
            opt.Observations = std::max(1, std::atoi(v));
        } else if (a == "--batch") {
            opt.Batch = std::max(1, std::atoi(v));
        } else if (a == "--engines") {
            opt.Engines = Split(v);
        } else if (a == "--threads") {
            opt.Threads = std::max(1, std::atoi(v));
        } else {
            std::fprintf(stderr, "sync_load: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    std::printf("%d observations per device in batches of %d; service threads %d; obs/s and p99 of a batch\n",
                opt.Observations, opt.Batch, opt.Threads);
    std::printf("%-10s %7s %9s %12s %12s %7s %11s %11s %7s %9s\n", "engine", "devices", "obs", "service/s",
                "bare/s", "bare/svc", "svc p99 ms", "bare p99 ms", "svc/bare", "stored");
    bool ok = true;
    // Lives outside the loops so that one cluster, started at the first PostgreSQL run, serves
    // them all; each run gets its own database, load0, load1 and so on.
    std::unique_ptr<testing::PostgresCluster> pg;
    int run = 0;
    for (const std::string& engine : opt.Engines) {
        for (int devices : opt.Devices) {
            testing::TempDir folder;
            std::string db;
            if (engine == "postgresql") {
                if (!pg) pg = std::make_unique<testing::PostgresCluster>(true);
                const std::string name = fmt::format("load{}", run++);
                if (!pg->Started() || !pg->CreateDatabase(name)) {
                    std::fprintf(stderr, "sync_load: PostgreSQL: %s\n", pg->Error().c_str());
                    return 1;
                }
                db = pg->Url(name);
            } else if (engine != "sqlite") {
                std::fprintf(stderr, "sync_load: unknown engine %s\n", engine.c_str());
                return 2;
            }
            try {
                // RunOne stands left of && so that it still runs after an earlier run has failed.
                ok = RunOne(engine, devices, opt, db, folder.Path()) && ok;
            } catch (const server::StoreError& e) {
                std::fprintf(stderr, "sync_load: %s\n", e.what());
                return 1;
            }
        }
    }
    return ok ? 0 : 1;
}
