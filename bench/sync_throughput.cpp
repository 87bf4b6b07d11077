// The sync service's throughput against the database alone, in the same run. The service is the real
// program (tommerly-sync serve) as a process of its own, reached over HTTP on 127.0.0.1: N devices, each with
// a token of its own and a thread of its own, send their observations in batches, each batch one request on
// a fresh connection as the app's sender makes it. The reference is a plain insert loop written as plainly
// as it can be: the same rows, the same schema, the same batches and threads, a prepared insert, one
// transaction per batch; on SQLite in write-ahead mode with every commit flushed (as the service runs), in
// both plain forms (one connection the threads take in turn, and a connection per thread), the faster being
// the reference; on PostgreSQL through libpqxx with a connection per thread on a cluster that flushes to the
// disk, and once more with each batch holding a lock of its project to its commit (what numbering rows in
// commit order cost the service before it numbered them by their writing transaction).
//
// Runs alternate, service then plain loop then service again, each on a fresh database; the figures are the
// medians. Every run must store devices × observations rows, else the benchmark fails. TOMMERLY_SYNC_SERVICE
// names another build of the service program (an older one, say), which then runs too, in the same rounds
// against the same loops.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <pqxx/pqxx>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/timing.h"
#include "core/checking/observation.h"
#include "core/common/date_format.h"
#include "core/common/guid.h"
#include "core/storage/ndjson.h"
#include "server/storage/open_store.h"
#include "support/postgres_cluster.h"
#include "support/sync_service.h"
#include "support/temp_dir.h"

using namespace tommerly;
using bench::Median;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* Project = "361580";
// Per device: 500, and more for a few devices, so that a run lasts long enough to measure.
int ObservationsFor(int devices) {
    return std::max(500, 20000 / devices);
}
constexpr int Batch = 25;
constexpr int Rounds = 5;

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
    const auto since = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return core::DateTimeOffset::FromUtcTicks(UnixEpochTicks + since / 100);
}

// One stored row, as the service keeps it.
struct Row {
    std::string Id, Account, Device, Payload, CreatedAt, Subject, ReceivedAt;
    int64_t AtTicks = 0;
};

// Every device's batches: the request bodies for the service and the rows for the plain loop. The rows
// carry fresh ids, so a plain run never meets the service's.
struct Work {
    std::vector<std::vector<std::string>> Bodies;
    std::vector<std::vector<std::vector<Row>>> Rows;
};

Work MakeWork(int devices) {
    const int Observations = ObservationsFor(devices);
    Work w;
    w.Bodies.resize(static_cast<size_t>(devices));
    w.Rows.resize(static_cast<size_t>(devices));
    for (int d = 0; d < devices; ++d) {
        const Account& a = Writers[d % 4];
        for (int i = 0; i < Observations;) {
            std::string& body = w.Bodies[static_cast<size_t>(d)].emplace_back();
            auto& rows = w.Rows[static_cast<size_t>(d)].emplace_back();
            for (int k = 0; k < Batch && i < Observations; ++k, ++i) {
                core::Observation o;
                o.ElementId = 1 + (d * 7919 + i) % 400;
                o.Verdict = i % 5 == 0 ? core::Verdict::Avvik : core::Verdict::Godkjent;
                o.MeasuredMm = 2400 + i % 13;
                o.Who = a.Name;
                o.At = core::DateTimeOffset::FromUtcTicks(UtcNow().UtcTicks(), core::TimeSpan::FromHours(1));
                core::OutboxEntry e;
                e.Id = core::Guid::New().Text();
                e.Kind = "observation";
                e.Payload = core::Ndjson::Line(o);
                e.ProjectId = Project;
                e.CreatedAt = UtcNow();
                body += core::Ndjson::Line(e) + "\n";
                rows.push_back({core::Guid::New().Text(), a.Id, "device-" + std::to_string(d), *e.Payload,
                                core::DateFormat::RoundTrip(e.CreatedAt), "e:" + std::to_string(o.ElementId),
                                core::DateFormat::RoundTrip(UtcNow()), o.At.UtcTicks()});
            }
        }
    }
    return w;
}

// Runs `work(device)` on one thread per device, all released at once; the seconds until the last is done.
template <class Job>
double Timed(int devices, Job job) {
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int d = 0; d < devices; ++d)
        threads.emplace_back([&, d] {
            while (!go.load())
                std::this_thread::yield();
            job(d);
        });
    const auto start = Clock::now();
    go = true;
    for (auto& t : threads)
        t.join();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

constexpr const char* Schema = R"sql(
CREATE TABLE observations (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  id TEXT NOT NULL UNIQUE,
  project_id TEXT NOT NULL,
  account_id TEXT NOT NULL,
  device TEXT NOT NULL,
  kind TEXT NOT NULL,
  payload TEXT NOT NULL,
  model_version TEXT,
  created_at TEXT NOT NULL,
  subject TEXT NOT NULL,
  at_ticks INTEGER NOT NULL,
  received_at TEXT NOT NULL);
CREATE INDEX observations_by_project ON observations (project_id, seq);
CREATE INDEX observations_by_subject ON observations (project_id, subject, at_ticks);
)sql";

constexpr const char* InsertSql =
    "INSERT INTO observations (id, project_id, account_id, device, kind, payload, model_version, created_at, "
    "subject, at_ticks, received_at) VALUES (?1, ?2, ?3, ?4, 'observation', ?5, NULL, ?6, ?7, ?8, ?9)";

void Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "?";
        sqlite3_free(message);
        throw std::runtime_error("sqlite: " + text);
    }
}

// One thread's connection of the plain SQLite loop, with its statements.
struct PlainConnection {
    explicit PlainConnection(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error("sqlite: cannot open " + path);
        sqlite3_busy_timeout(Db, 60000);
        Exec(Db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;");
        sqlite3_prepare_v2(Db, "BEGIN IMMEDIATE", -1, &Begin, nullptr);
        sqlite3_prepare_v2(Db, "COMMIT", -1, &Commit, nullptr);
        sqlite3_prepare_v2(Db, InsertSql, -1, &Insert, nullptr);
    }
    ~PlainConnection() {
        sqlite3_finalize(Begin);
        sqlite3_finalize(Commit);
        sqlite3_finalize(Insert);
        sqlite3_close(Db);
    }
    // One batch in one transaction; false when a step failed.
    bool Store(const std::vector<Row>& batch) {
        bool ok = Step(Begin);
        for (const Row& r : batch) {
            sqlite3_bind_text(Insert, 1, r.Id.data(), static_cast<int>(r.Id.size()), SQLITE_STATIC);
            sqlite3_bind_text(Insert, 2, Project, -1, SQLITE_STATIC);
            sqlite3_bind_text(Insert, 3, r.Account.data(), static_cast<int>(r.Account.size()), SQLITE_STATIC);
            sqlite3_bind_text(Insert, 4, r.Device.data(), static_cast<int>(r.Device.size()), SQLITE_STATIC);
            sqlite3_bind_text(Insert, 5, r.Payload.data(), static_cast<int>(r.Payload.size()), SQLITE_STATIC);
            sqlite3_bind_text(Insert, 6, r.CreatedAt.data(), static_cast<int>(r.CreatedAt.size()),
                              SQLITE_STATIC);
            sqlite3_bind_text(Insert, 7, r.Subject.data(), static_cast<int>(r.Subject.size()), SQLITE_STATIC);
            sqlite3_bind_int64(Insert, 8, r.AtTicks);
            sqlite3_bind_text(Insert, 9, r.ReceivedAt.data(), static_cast<int>(r.ReceivedAt.size()),
                              SQLITE_STATIC);
            ok = Step(Insert) && ok;
        }
        ok = Step(Commit) && ok;
        return ok;
    }
    bool Step(sqlite3_stmt* st) {
        const bool done = sqlite3_step(st) == SQLITE_DONE;
        if (!done) std::fprintf(stderr, "plain loop: %s\n", sqlite3_errmsg(Db));
        sqlite3_reset(st);
        return done;
    }
    sqlite3* Db = nullptr;
    sqlite3_stmt *Begin = nullptr, *Commit = nullptr, *Insert = nullptr;
};

// The plain SQLite loop, in either of its two plain forms: one connection that the threads take in turn
// for a batch each, or a connection per thread, SQLite's own lock (and its busy handler) taking them in turn.
double PlainSqlite(const std::string& path, const Work& w, int devices, bool connectionPerThread,
                   int64_t& stored) {
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error("sqlite: cannot open " + path);
        Exec(db, Schema);
        sqlite3_close(db);
    }
    std::vector<std::unique_ptr<PlainConnection>> connections;
    for (int d = 0; d < (connectionPerThread ? devices : 1); ++d)
        connections.push_back(std::make_unique<PlainConnection>(path));
    std::mutex lock;
    std::atomic<int> failed{0};
    const double seconds = Timed(devices, [&](int d) {
        for (const auto& batch : w.Rows[static_cast<size_t>(d)]) {
            if (connectionPerThread) {
                if (!connections[static_cast<size_t>(d)]->Store(batch)) ++failed;
                continue;
            }
            std::lock_guard guard(lock);
            if (!connections[0]->Store(batch)) ++failed;
        }
    });
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(connections[0]->Db, "SELECT count(*) FROM observations", -1, &count, nullptr);
    stored = sqlite3_step(count) == SQLITE_ROW && failed == 0 ? sqlite3_column_int64(count, 0) : -1;
    sqlite3_finalize(count);
    return seconds;
}

// The plain libpqxx loop: a connection per thread, a transaction per batch, a prepared insert per row.
// `ordered`: each batch first takes a lock of its project, as the service did up to schema version 2, so that
// rows are numbered in the order they commit (what let a pull never skip a row that commits late); the loop
// alone promises no such order, so this shows what that order costs by itself.
double PlainPostgres(const std::string& url, const Work& w, int devices, bool ordered, int64_t& stored) {
    {
        pqxx::connection c(url);
        pqxx::work t(c);
        std::string schema = Schema;
        schema.replace(schema.find("INTEGER PRIMARY KEY AUTOINCREMENT"),
                       std::string("INTEGER PRIMARY KEY AUTOINCREMENT").size(), "BIGSERIAL PRIMARY KEY");
        schema.replace(schema.find("at_ticks INTEGER"), std::string("at_ticks INTEGER").size(),
                       "at_ticks BIGINT");
        t.exec(schema);
        t.commit();
    }
    std::vector<std::unique_ptr<pqxx::connection>> connections;
    for (int d = 0; d < devices; ++d) {
        connections.push_back(std::make_unique<pqxx::connection>(url));
        connections.back()->prepare(
            "insert",
            "INSERT INTO observations (id, project_id, account_id, device, kind, payload, model_version, "
            "created_at, subject, at_ticks, received_at) VALUES ($1, $2, $3, $4, 'observation', $5, NULL, "
            "$6, "
            "$7, $8, $9)");
    }
    std::atomic<int> failed{0};
    const double seconds = Timed(devices, [&](int d) {
        pqxx::connection& c = *connections[static_cast<size_t>(d)];
        try {
            for (const auto& batch : w.Rows[static_cast<size_t>(d)]) {
                pqxx::work t(c);
                if (ordered) t.exec_params("SELECT pg_advisory_xact_lock(hashtextextended($1, 0))", Project);
                for (const Row& r : batch)
                    t.exec_prepared("insert", r.Id, Project, r.Account, r.Device, r.Payload, r.CreatedAt,
                                    r.Subject, r.AtTicks, r.ReceivedAt);
                t.commit();
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "plain loop: %s\n", e.what());
            ++failed;
        }
    });
    pqxx::connection c(url);
    pqxx::read_transaction t(c);
    stored = failed == 0 ? t.exec1("SELECT count(*) FROM observations")[0].as<int64_t>() : -1;
    return seconds;
}

// The service: the real program, each device with its own token; the seconds from the release of the
// devices until every batch is answered. `stored` counts the entries answered "stored" that the database
// also holds.
double Service(const std::string& program, const testing::TempDir& dir, const std::string& db, const Work& w,
               int devices, int64_t& stored, std::string& error) {
    testing::SyncService service(program, dir.Path(), db);
    if (!service.Start(error, {"--max-per-address", std::to_string(devices + 16)})) return 0;
    std::vector<std::string> tokens;
    for (int d = 0; d < devices; ++d) {
        tokens.push_back(service.Token(Writers[d % 4].Id));
        if (tokens.back().empty()) {
            error = "no token: " + service.ErrorLog();
            return 0;
        }
    }
    const std::string path = std::string("/v1/projects/") + Project + "/observations";
    std::atomic<int64_t> answeredStored{0};
    std::atomic<int> failed{0};
    const double seconds = Timed(devices, [&](int d) {
        const httplib::Headers auth = {{"Authorization", "Bearer " + tokens[static_cast<size_t>(d)]}};
        for (const std::string& body : w.Bodies[static_cast<size_t>(d)]) {
            httplib::Client c("127.0.0.1", service.Port());
            c.set_read_timeout(60, 0);
            c.set_tcp_nodelay(true);
            const auto r = c.Post(path, auth, body, "application/x-ndjson");
            if (!r || r->status != 200) {
                if (++failed <= 2)
                    std::fprintf(stderr, "service: %s\n",
                                 r ? (std::to_string(r->status) + " " + r->body).c_str()
                                   : httplib::to_string(r.error()).c_str());
                continue;
            }
            for (size_t at = r->body.find("\"stored\""); at != std::string::npos;
                 at = r->body.find("\"stored\"", at + 1))
                ++answeredStored;
        }
    });
    service.Stop();
    if (failed > 0) error = "requests failed: " + service.ErrorLog();
    const int64_t held = server::OpenStore(db, dir.Path(), 1)->Count(Project);
    stored = failed == 0 && held == answeredStored ? held : -1;
    return seconds;
}

// Arg 0: 0 SQLite, 1 PostgreSQL; arg 1: devices.
void BM_ServiceAgainstPlainLoop(benchmark::State& state) {
    const bool postgres = state.range(0) == 1;
    const int devices = static_cast<int>(state.range(1));
    const int64_t total = static_cast<int64_t>(devices) * ObservationsFor(devices);
    std::unique_ptr<testing::PostgresCluster> cluster;
    if (postgres) {
        cluster = std::make_unique<testing::PostgresCluster>(true);
        if (!cluster->Started()) {
            state.SkipWithError(("PostgreSQL did not start: " + cluster->Error()).c_str());
            return;
        }
    }
    int databases = 0;
    // A fresh database for every run.
    const auto fresh = [&](std::string& db) {
        if (!postgres) return true;
        const std::string name = "run" + std::to_string(databases++);
        if (!cluster->CreateDatabase(name)) return false;
        db = cluster->Url(name);
        return true;
    };
    // What runs: the service and the plain loop; on SQLite the plain loop also with a connection per
    // thread, on PostgreSQL also holding a lock of the project; and the other build of the service if named.
    enum Side { TheService, ThePlainLoop, TheOtherLoop, TheOtherService };
    const char* otherProgram = std::getenv("TOMMERLY_SYNC_SERVICE");
    const bool otherService = otherProgram && *otherProgram;
    std::vector<Side> sides = {TheService, ThePlainLoop, TheOtherLoop};
    if (otherService) sides.push_back(TheOtherService);
    std::vector<std::vector<double>> perSecond(sides.size());
    std::vector<double> ratios, otherRatios;
    for (auto _ : state) {
        for (int round = 0; round < Rounds; ++round) {
            const Work w = MakeWork(devices);
            // The order turns round by round, so that no side always runs on a warmer machine.
            for (size_t k = 0; k < sides.size(); ++k) {
                const Side side = sides[(k + static_cast<size_t>(round)) % sides.size()];
                testing::TempDir dir;
                std::string db;
                if (!fresh(db)) {
                    state.SkipWithError(cluster->Error().c_str());
                    return;
                }
                int64_t stored = 0;
                std::string error;
                double seconds = 0;
                if (side == TheService || side == TheOtherService)
                    seconds = Service(side == TheService ? TOMMERLY_SYNC_PROGRAM : otherProgram, dir, db, w,
                                      devices, stored, error);
                else if (postgres)
                    seconds = PlainPostgres(db, w, devices, side == TheOtherLoop, stored);
                else
                    seconds = PlainSqlite(dir.File("plain.sqlite"), w, devices, side == TheOtherLoop, stored);
                if (stored != total) {
                    state.SkipWithError((std::string(side == TheService        ? "the service"
                                                     : side == TheOtherService ? "the other service"
                                                                               : "the plain loop") +
                                         " stored " + std::to_string(stored) + " of " +
                                         std::to_string(total) + ": " + error)
                                            .c_str());
                    return;
                }
                perSecond[side].push_back(static_cast<double>(total) / seconds);
            }
            ratios.push_back(perSecond[TheService].back() / perSecond[ThePlainLoop].back());
            if (!postgres)
                otherRatios.push_back(perSecond[TheService].back() / perSecond[TheOtherLoop].back());
        }
        state.SetIterationTime(1);
    }
    // On SQLite the reference is the faster of the two plain forms.
    const bool otherFaster = !postgres && Median(perSecond[TheOtherLoop]) > Median(perSecond[ThePlainLoop]);
    const Side reference = otherFaster ? TheOtherLoop : ThePlainLoop;
    if (otherFaster) ratios = otherRatios;
    if (otherService) {
        // Against the same reference as the service.
        state.counters["other_service_obs_s"] = Median(perSecond[TheOtherService]);
        state.counters["other_service_ratio"] =
            Median(perSecond[TheOtherService]) / Median(perSecond[otherFaster ? TheOtherLoop : ThePlainLoop]);
    }
    const double service = Median(perSecond[TheService]), plain = Median(perSecond[reference]);
    state.counters["service_obs_s"] = service;
    state.counters["plain_loop_obs_s"] = plain;
    state.counters["ratio"] = service / plain;
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["target_ratio"] = 0.8;
    if (postgres) {
        state.counters["plain_loop_locked_obs_s"] = Median(perSecond[TheOtherLoop]);
        state.counters["ratio_to_locked"] = service / Median(perSecond[TheOtherLoop]);
    } else {
        state.counters["plain_one_connection_obs_s"] = Median(perSecond[ThePlainLoop]);
        state.counters["plain_connection_per_thread_obs_s"] = Median(perSecond[TheOtherLoop]);
    }
    state.SetLabel(postgres ? "postgresql" : "sqlite");
}
BENCHMARK(BM_ServiceAgainstPlainLoop)
    ->Args({0, 10})
    ->Args({0, 100})
    ->Args({1, 10})
    ->Args({1, 100})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
