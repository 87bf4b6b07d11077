#include "server/support/service_under_test.h"

#include <httplib.h>

#include <chrono>

#include "core/checking/observation.h"
#include "core/common/date_format.h"
#include "core/common/guid.h"
#include "core/org/demo_org.h"
#include "core/storage/ndjson.h"
#include "server/org/demo_seed.h"
#include "server/storage/postgres_store.h"
#include "server/storage/sqlite_store.h"

namespace tommerly::testing {

const char* EngineName(Engine e) {
    return e == Engine::Sqlite ? "sqlite" : "postgresql";
}

core::DateTimeOffset UtcNow() {
    using namespace std::chrono;
    // Ticks are 100 nanoseconds, hence the division below: one second after the Unix epoch is
    // 1,000,000,000 ns, which adds 10,000,000 ticks to this base.
    constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000LL;
    const auto since = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return core::DateTimeOffset::FromUtcTicks(UnixEpochTicks + since / 100);
}

ServiceUnderTest::ServiceUnderTest(Engine engine, server::SyncApi::Limits limits,
                                   server::HttpServer::Options options, Seed seed) {
    if (engine == Engine::Postgres) {
        _cluster = std::make_unique<PostgresCluster>();
        if (!_cluster->Started()) return;
        _store = std::make_unique<server::PostgresStore>(_cluster->Url(), 8);
    } else {
        _store = std::make_unique<server::SqliteStore>(Folder.File("sync.sqlite"));
    }
    _org = std::make_unique<server::OrgStore>(engine == Engine::Postgres
                                                  ? server::OpenPostgresLink(_cluster->Url())
                                                  : server::OpenSqliteLink(Folder.File("sync.sqlite")));
    if (seed == Seed::Demo) server::DemoSeed::Into(*_org, TOMMERLY_ASSETS_DIR, UtcNow());
    _directory = std::make_unique<server::Directory>(*_org);
    _api = std::make_unique<server::SyncApi>(*_store, *_directory, UtcNow, limits);
    _orgApi = std::make_unique<server::OrgApi>(*_store, *_org, *_directory, [this] { return Now(); });
    options.Host = "127.0.0.1";
    options.Port = 0;
    options.Threads = 8;
    _http = std::make_unique<server::HttpServer>(*_api, *_orgApi, options);
    std::string error;
    if (!_http->Bind(error)) return;
    _serving = std::thread([this] { _http->Run(); });
    _ready = true;
}

ServiceUnderTest::~ServiceUnderTest() {
    if (_serving.joinable()) {
        _http->Stop();
        _serving.join();
    }
    _http.reset();
    _orgApi.reset();
    _api.reset();
    _directory.reset();
    _org.reset();
    _store.reset();
}

std::string ServiceUnderTest::Token(const std::string& account) {
    auto issued = _api->Registry().Issue(account, UtcNow());
    return issued.Token.value_or("");
}

namespace {

// An absent token gives no header at all, whereas an empty one still sends "Bearer ".
httplib::Headers Auth(const std::optional<std::string>& token) {
    if (!token) return {};
    return {{"Authorization", "Bearer " + *token}};
}

}  // namespace

core::DateTimeOffset ServiceUnderTest::Now() const {
    std::lock_guard guard(_clockLock);
    return _clockAhead ? UtcNow() + *_clockAhead : UtcNow();
}

void ServiceUnderTest::RunClockAhead(core::TimeSpan by) {
    std::lock_guard guard(_clockLock);
    _clockAhead = by;
}

ServiceUnderTest::Reply ServiceUnderTest::Call(const std::string& method, const std::string& path,
                                               const std::string& body,
                                               const std::optional<std::string>& token) {
    httplib::Client c("127.0.0.1", Port());
    c.set_read_timeout(30, 0);
    httplib::Result r =
        method == "POST" ? c.Post(path, Auth(token), body, "application/json") : c.Get(path, Auth(token));
    if (!r) return {};
    return {r->status, r->body};
}

ServiceUnderTest::Reply ServiceUnderTest::Post(const std::string& project, const std::string& body,
                                               const std::optional<std::string>& token) {
    httplib::Client c("127.0.0.1", Port());
    auto r = c.Post(("/v1/projects/" + project + "/observations").c_str(), Auth(token), body,
                    "application/x-ndjson");
    if (!r) return {};
    return {r->status, r->body};
}

ServiceUnderTest::Reply ServiceUnderTest::Get(const std::string& project, const std::string& query,
                                              const std::optional<std::string>& token) {
    httplib::Client c("127.0.0.1", Port());
    auto r = c.Get(("/v1/projects/" + project + "/observations" + query).c_str(), Auth(token));
    if (!r) return {};
    return {r->status, r->body};
}

std::string EntryLine(const EntrySpec& e) {
    core::Observation o;
    o.ElementId = e.ElementId;
    o.Verdict = e.Verdict == "Avvik" ? core::Verdict::Avvik : core::Verdict::Godkjent;
    o.MeasuredMm = 12.5;
    o.Who = e.Who;
    o.At = *core::DateFormat::ParseRoundTrip(e.At);
    o.ModelVersion = e.ModelVersion;
    core::OutboxEntry entry;
    entry.ModelVersion = e.ModelVersion;
    entry.Id = e.Id;
    entry.Kind = e.Kind;
    entry.Payload = core::Ndjson::Line(o);
    entry.ProjectId = e.ProjectId;
    entry.CreatedAt = *core::DateFormat::ParseRoundTrip("2025-03-14T08:30:00.0000000+00:00");
    return core::Ndjson::Line(entry);
}

std::string NewId() {
    return core::Guid::New().Text();
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string body;
    for (const auto& l : lines)
        body += l + "\n";
    return body;
}

}  // namespace tommerly::testing
