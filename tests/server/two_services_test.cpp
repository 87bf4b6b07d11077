/*
 * Races one entry at a time into two separately started service programs that share a PostgreSQL
 * database. Each round posts the same body from two threads, waits for both, and tallies the
 * "stored" answers. A last count, made past both services, compares the database with what they
 * claimed.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "server/storage/postgres_store.h"
#include "server/support/service_under_test.h"
#include "support/postgres_cluster.h"
#include "support/sync_service.h"
#include "support/temp_dir.h"

namespace tommerly::testing {
namespace {

using nlohmann::json;

// Two service processes on one PostgreSQL database, each sent the same entries at the same moment: every
// entry is stored once, and exactly one of the two answers says "stored".
TEST(TwoServices, OnePostgresDatabaseStoresAnEntrySentToBothAtOnceOnce) {
    PostgresCluster pg;
    TOMMERLY_NEED_POSTGRES(pg);
    TempDir one, two;
    // Each program gets a folder of its own, so the database address is what they have in common.
    SyncService a(TOMMERLY_SYNC_PROGRAM, one.Path(), pg.Url());
    SyncService b(TOMMERLY_SYNC_PROGRAM, two.Path(), pg.Url());
    std::string error;
    // Both make the schema at the same time.
    std::thread startB([&] { ASSERT_TRUE(b.Start(error)) << error; });
    ASSERT_TRUE(a.Start(error)) << error;
    startB.join();
    // Issued through the first service but sent to both, so the second must accept it too.
    const std::string token = a.Token("bas");
    ASSERT_FALSE(token.empty());

    constexpr int Rounds = 40;
    // Keyed by entry id. Reading an id that nobody reported as stored creates it with 0, which
    // then fails the check for 1.
    std::map<std::string, int> storedAnswers;
    for (int round = 0; round < Rounds; ++round) {
        const std::string id = NewId();
        // A new id and a new element each round, so earlier rounds have no bearing on the verdict.
        const std::string body = Lines({EntryLine({.Id = id, .ElementId = round})});
        // Each thread writes only its own slot and the slots are read after both joins, so no lock
        // is needed. A slot stays empty when the request got no response.
        std::string answers[2];
        std::thread sendA([&] {
            httplib::Client c("127.0.0.1", a.Port());
            if (auto r = c.Post("/v1/projects/361580/observations", {{"Authorization", "Bearer " + token}},
                                body, "application/x-ndjson"))
                answers[0] = r->body;
        });
        std::thread sendB([&] {
            httplib::Client c("127.0.0.1", b.Port());
            if (auto r = c.Post("/v1/projects/361580/observations", {{"Authorization", "Bearer " + token}},
                                body, "application/x-ndjson"))
                answers[1] = r->body;
        });
        sendA.join();
        sendB.join();
        for (const std::string& answer : answers) {
            ASSERT_FALSE(answer.empty()) << "no answer in round " << round;
            const std::string status = json::parse(answer)["results"][0]["status"];
            ASSERT_TRUE(status == "stored" || status == "duplicate") << answer;
            if (status == "stored") ++storedAnswers[id];
        }
        // Two "stored" answers would give 2 and two "duplicate" answers 0, so both a double store
        // and a lost entry show up.
        EXPECT_EQ(storedAnswers[id], 1) << "round " << round;
    }
    server::PostgresStore store(pg.Url(), 1);
    EXPECT_EQ(store.Count("361580"), Rounds);
}

}  // namespace
}  // namespace tommerly::testing
