// Two writes to one project where the one numbered first commits last, and a device pulls between the two
// commits: its next pull must still get the late one's rows, and nothing twice.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <pqxx/pqxx>
#include <string>
#include <thread>
#include <vector>

#include "server/storage/postgres_store.h"
#include "support/postgres_cluster.h"

namespace tommerly::testing {
namespace {

constexpr const char* Project = "361580";

server::ObservationRow Row(const std::string& id, int element) {
    return {id,
            Project,
            "bas",
            "device",
            "observation",
            "{}",
            std::nullopt,
            "2025-03-14T09:26:53.0000000+00:00",
            "e:" + std::to_string(element),
            1000,
            "2025-03-14T09:27:00.0000000+00:00"};
}

// Waits until some transaction waits for another's to end (a row's unique id, here); false if none does.
bool SomeoneWaitsForATransaction(const std::string& url) {
    pqxx::connection watcher(url);
    for (int i = 0; i < 600; ++i) {
        pqxx::nontransaction w(watcher);
        if (w.exec1("SELECT count(*) FROM pg_locks WHERE locktype = 'transactionid' AND NOT granted")[0]
                .as<int>() > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(LateCommit, APullBetweenTwoWritesThatCommitOutOfOrderLosesNothingAndRepeatsNothing) {
    PostgresCluster pg;
    TOMMERLY_NEED_POSTGRES(pg);
    server::PostgresStore store(pg.Url(), 4);

    // What the device already has, and the cursor it asks from.
    ASSERT_TRUE(store.Insert({Row("before", 1)}).at(0).Stored);
    const auto first = store.After(Project, 0, "", 100);
    ASSERT_EQ(first.size(), 1u);
    const int64_t start = first[0].Seq;

    // Another client of the database has an entry id written and not committed. Write A holds the same id,
    // so it stops inside its insert, its rows numbered already, until that client ends.
    pqxx::connection holder(pg.Url());
    pqxx::work held(holder);
    held.exec(
        "INSERT INTO observations (seq, id, project_id, account_id, device, kind, payload, created_at, "
        "subject, at_ticks, received_at) VALUES (-1, 'held', '361580', 'bas', 'other', 'observation', '{}', "
        "'x', 'e:9', 1, 'x')");
    auto a = std::async(std::launch::async, [&] { return store.Insert({Row("a", 2), Row("held", 3)}); });
    ASSERT_TRUE(SomeoneWaitsForATransaction(pg.Url())) << "write A never reached the held id";

    // Write B, of other subjects, is numbered after A and commits while A waits.
    auto b = std::async(std::launch::async, [&] { return store.Insert({Row("b", 4)}); });
    ASSERT_EQ(b.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "write B waited for A";
    ASSERT_TRUE(b.get().at(0).Stored);

    // The device pulls between the two commits.
    const auto between = store.After(Project, start, "", 100);
    const int64_t cursor = between.empty() ? start : between.back().Seq;

    held.abort();  // A goes on, and stores the id that was held as well
    const auto answers = a.get();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[0].Stored);
    EXPECT_TRUE(answers[1].Stored);

    const auto next = store.After(Project, cursor, "", 100);
    std::map<std::string, int> got;
    std::map<std::string, int64_t> number;
    for (const auto* pull : {&between, &next})
        for (const server::StoredObservation& o : *pull) {
            ++got[o.Id];
            number[o.Id] = o.Seq;
        }
    EXPECT_EQ(got, (std::map<std::string, int>{{"a", 1}, {"b", 1}, {"held", 1}}));
    // The case the test is about: the write that committed last is numbered first.
    EXPECT_LT(number["a"], number["b"]);
    EXPECT_LT(number["held"], number["b"]);
}

}  // namespace
}  // namespace tommerly::testing
