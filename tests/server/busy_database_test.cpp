// While every handler of the service waits for the database, the service still answers its health check:
// the sockets are served apart from the handlers.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>
#include <string>
#include <thread>

#include "server/access/directory.h"
#include "server/api/sync_api.h"
#include "server/http/http_server.h"
#include "server/org/demo_seed.h"
#include "server/org/org_store.h"
#include "server/org/sql_link.h"
#include "server/storage/postgres_store.h"
#include "server/support/service_under_test.h"
#include "support/postgres_cluster.h"

namespace tommerly::testing {
namespace {

TEST(BusyDatabase, TheHealthCheckAnswersWhileTheOnlyHandlerWaitsForTheDatabase) {
    PostgresCluster pg;
    TOMMERLY_NEED_POSTGRES(pg);
    server::PostgresStore store(pg.Url(), 2);
    server::OrgStore org(server::OpenPostgresLink(pg.Url()));
    server::DemoSeed::Into(org, TOMMERLY_ASSETS_DIR, UtcNow());
    server::Directory directory(org);
    server::SyncApi api(store, directory, UtcNow, {});
    server::HttpServer::Options options;
    options.Host = "127.0.0.1";
    options.Port = 0;
    options.Threads = 1;
    server::HttpServer http(api, options);
    std::string error;
    ASSERT_TRUE(http.Bind(error)) << error;
    std::thread serving([&] { http.Run(); });
    const std::string token = *api.Registry().Issue("bas", UtcNow()).Token;

    // Another client of the database holds the table of observations, which every write waits for.
    pqxx::connection holder(pg.Url());
    auto held = std::make_unique<pqxx::work>(holder);
    held->exec("LOCK TABLE observations IN EXCLUSIVE MODE");

    int postStatus = 0;
    std::string postBody;
    std::thread posting([&] {
        httplib::Client c("127.0.0.1", http.Port());
        c.set_read_timeout(60, 0);
        if (auto r = c.Post("/v1/projects/361580/observations", {{"Authorization", "Bearer " + token}},
                            Lines({EntryLine({.Id = NewId()})}), "application/x-ndjson")) {
            postStatus = r->status;
            postBody = r->body;
        }
    });
    // The handler is in the database, waiting for the lock.
    pqxx::connection watcher(pg.Url());
    bool waiting = false;
    for (int i = 0; i < 600 && !waiting; ++i) {
        pqxx::nontransaction w(watcher);
        waiting = w.exec1("SELECT count(*) FROM pg_locks WHERE NOT granted")[0].as<int>() > 0;
        if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(waiting) << "the write never reached the table";

    httplib::Client c("127.0.0.1", http.Port());
    c.set_read_timeout(10, 0);
    const auto health = c.Get("/v1/health");
    ASSERT_TRUE(health) << httplib::to_string(health.error());
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body, R"({"ok":true})");

    // The lock let go, the waiting batch is stored.
    held->commit();
    posting.join();
    EXPECT_EQ(postStatus, 200) << postBody;
    EXPECT_EQ(nlohmann::json::parse(postBody)["results"][0]["status"], "stored");
    http.Stop();
    serving.join();
}

}  // namespace
}  // namespace tommerly::testing
