#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/common/date_time_offset.h"
#include "core/storage/outbox_entry.h"
#include "server/access/directory.h"
#include "server/api/org_api.h"
#include "server/api/sync_api.h"
#include "server/http/http_server.h"
#include "server/org/org_store.h"
#include "server/storage/store.h"
#include "support/postgres_cluster.h"
#include "support/temp_dir.h"

namespace tommerly::testing {

enum class Engine { Sqlite, Postgres };
const char* EngineName(Engine e);

// The service in this process, on 127.0.0.1 at a free port, over a fresh database of the given engine.
// With PostgreSQL it starts a cluster of its own; Ready() is false when that failed.
class ServiceUnderTest {
  public:
    // `http`'s address, port and threads are the test's own (127.0.0.1, any free port, 8).
    // What the database holds at start: the demo organisation (with the app package as its published
    // version), or nothing.
    enum class Seed { Demo, Empty };
    explicit ServiceUnderTest(Engine engine, server::SyncApi::Limits limits = {},
                              server::HttpServer::Options http = {}, Seed seed = Seed::Demo);
    ~ServiceUnderTest();

    bool Ready() const { return _ready; }
    const PostgresCluster* Cluster() const { return _cluster.get(); }
    int Port() const { return _http ? _http->Port() : 0; }
    server::Store& Store() { return *_store; }
    std::string Token(const std::string& account);

    struct Reply {
        int Status = 0;  // 0: no answer
        std::string Body;
    };
    Reply Post(const std::string& project, const std::string& body, const std::optional<std::string>& token);
    Reply Get(const std::string& project, const std::string& query, const std::optional<std::string>& token);
    // Any address of the API: "GET" or "POST" `path` (from "/v1/") with a JSON body.
    Reply Call(const std::string& method, const std::string& path, const std::string& body,
               const std::optional<std::string>& token);

    server::OrgStore& Org() { return *_org; }
    server::Directory& Directory() { return *_directory; }
    // The service's clock: the system's, or that far ahead of it once asked (for expiries).
    core::DateTimeOffset Now() const;
    void RunClockAhead(core::TimeSpan by);

    TempDir Folder;

  private:
    std::unique_ptr<PostgresCluster> _cluster;
    std::unique_ptr<server::Store> _store;
    std::unique_ptr<server::OrgStore> _org;
    std::unique_ptr<server::Directory> _directory;
    std::unique_ptr<server::SyncApi> _api;
    std::unique_ptr<server::OrgApi> _orgApi;
    mutable std::mutex _clockLock;
    std::optional<core::TimeSpan> _clockAhead;
    std::unique_ptr<server::HttpServer> _http;
    std::thread _serving;
    bool _ready = false;
};

// Outbox entries as the app makes them: an observation line as the payload of an outbox line.
struct EntrySpec {
    std::string Id;
    std::string Who = "Demo Bas";
    int ElementId = 7;
    std::string Verdict = "Avvik";
    std::string At = "2025-03-14T09:26:53.5897932+01:00";
    std::optional<std::string> ProjectId = "361580";
    std::string Kind = "observation";
    // As the app records it against the demo's published version.
    std::optional<std::string> ModelVersion = "v1";
};
std::string EntryLine(const EntrySpec& e);
// A fresh random entry id in the app's form.
std::string NewId();
std::string Lines(const std::vector<std::string>& lines);

// The current instant, from the system clock.
core::DateTimeOffset UtcNow();

}  // namespace tommerly::testing

// The cluster check for a ServiceUnderTest over PostgreSQL.
#define TOMMERLY_NEED_SERVICE(service)                                         \
    do {                                                                       \
        if ((service).Cluster()) TOMMERLY_NEED_POSTGRES(*(service).Cluster()); \
        ASSERT_TRUE((service).Ready()) << "the service did not start";         \
    } while (0)
