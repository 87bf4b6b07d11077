// Many batches given to one store at once, as a busy service gives them: batches that wait for one another
// are written together, and every batch must still come out as if it had been stored alone, in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "server/storage/postgres_store.h"
#include "server/storage/sqlite_store.h"
#include "server/support/service_under_test.h"
#include "support/postgres_cluster.h"
#include "support/temp_dir.h"

namespace tommerly::testing {
namespace {

constexpr const char* Project = "361580";

class ConcurrentBatches : public ::testing::TestWithParam<Engine> {
  protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres) {
            _cluster = std::make_unique<PostgresCluster>();
            TOMMERLY_NEED_POSTGRES(*_cluster);
            _store = std::make_unique<server::PostgresStore>(_cluster->Url(), 8);
        } else {
            _store = std::make_unique<server::SqliteStore>(_folder.File("sync.sqlite"));
        }
    }
    server::Store& Store() { return *_store; }

  private:
    TempDir _folder;
    std::unique_ptr<PostgresCluster> _cluster;
    std::unique_ptr<server::Store> _store;
};

server::ObservationRow Row(const std::string& id, int subject, int64_t ticks,
                           const std::string& payload = "{}") {
    return {id,
            Project,
            "bas",
            "device",
            "observation",
            payload,
            std::nullopt,
            "2025-03-14T09:26:53.0000000+00:00",
            "e:" + std::to_string(subject),
            ticks,
            "2025-03-14T09:27:00.0000000+00:00"};
}

// Runs `work(thread)` on `threads` threads released together.
template <class Work>
void AllAtOnce(int threads, Work work) {
    std::atomic<bool> go{false};
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
        running.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            work(t);
        });
    go = true;
    for (auto& r : running)
        r.join();
}

// Sixteen senders of eight batches each, some entries sent by several of them at once, a few subjects
// judged over and over: every id is stored once and answered "stored" once, each batch's rows are numbered
// together and in its order, and each stored row is told the latest instant of its subject among the rows
// numbered before it.
TEST_P(ConcurrentBatches, EachBatchIsStoredWholeOnceInTurnAsIfAlone) {
    constexpr int Threads = 16, Batches = 8, Rows = 6;
    // batches[t][b]: the rows of sender t's batch b. Row ids "s<k>" are shared by all senders, with the same
    // content everywhere.
    std::vector<std::vector<std::vector<server::ObservationRow>>> batches(Threads);
    std::map<std::string, server::ObservationRow> byId;
    for (int t = 0; t < Threads; ++t)
        for (int b = 0; b < Batches; ++b) {
            auto& rows = batches[t].emplace_back();
            for (int r = 0; r < Rows; ++r) {
                const int n = (t * Batches + b) * Rows + r;
                const bool shared = r == 0;
                const std::string id = shared ? "s" + std::to_string(b) : "r" + std::to_string(n);
                // Instants that go back and forth, so that a later row is not always the newest.
                const int64_t ticks = shared ? 5000 + b : 1000 + (n * 7919) % 3001;
                rows.push_back(Row(id, (shared ? b : n) % 5, ticks));
                byId.emplace(id, rows.back());
            }
        }
    std::vector<std::vector<std::vector<server::InsertAnswer>>> answers(Threads);
    std::atomic<int> failures{0};
    AllAtOnce(Threads, [&](int t) {
        for (const auto& rows : batches[t]) {
            try {
                answers[t].push_back(Store().Insert(rows));
            } catch (const server::StoreError&) {
                ++failures;
            }
        }
    });
    ASSERT_EQ(failures.load(), 0);

    std::map<std::string, int> storedAnswers;
    for (int t = 0; t < Threads; ++t) {
        ASSERT_EQ(answers[t].size(), static_cast<size_t>(Batches));
        for (int b = 0; b < Batches; ++b) {
            ASSERT_EQ(answers[t][b].size(), static_cast<size_t>(Rows));
            for (int r = 0; r < Rows; ++r)
                if (answers[t][b][r].Stored) ++storedAnswers[batches[t][b][r].Id];
        }
    }
    EXPECT_EQ(storedAnswers.size(), byId.size());
    for (const auto& [id, n] : storedAnswers)
        EXPECT_EQ(n, 1) << id;
    EXPECT_EQ(Store().Count(Project), static_cast<int64_t>(byId.size()));

    const std::vector<server::StoredObservation> stored = Store().After(Project, 0, "", 100000);
    ASSERT_EQ(stored.size(), byId.size());
    std::map<std::string, size_t> position;
    for (size_t i = 0; i < stored.size(); ++i)
        position[stored[i].Id] = i;
    // Where the answers say each row landed, and what they said of its subject.
    std::map<std::string, std::optional<int64_t>> toldLatest;
    for (int t = 0; t < Threads; ++t)
        for (int b = 0; b < Batches; ++b) {
            std::vector<size_t> at;
            for (int r = 0; r < Rows; ++r)
                if (answers[t][b][r].Stored) {
                    at.push_back(position.at(batches[t][b][r].Id));
                    toldLatest[batches[t][b][r].Id] = answers[t][b][r].LatestAtTicks;
                }
            for (size_t i = 1; i < at.size(); ++i)
                EXPECT_EQ(at[i], at[i - 1] + 1)
                    << "sender " << t << " batch " << b << " is not numbered together";
        }
    std::map<std::string, int64_t> newest;  // by subject, over the rows numbered so far
    for (const server::StoredObservation& o : stored) {
        const server::ObservationRow& row = byId.at(o.Id);
        const auto seen = newest.find(row.Subject);
        const std::optional<int64_t> expected =
            seen == newest.end() ? std::nullopt : std::optional<int64_t>(seen->second);
        EXPECT_EQ(toldLatest.at(o.Id), expected) << o.Id;
        newest[row.Subject] = std::max(seen == newest.end() ? row.AtTicks : seen->second, row.AtTicks);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ConcurrentBatches, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return std::string(EngineName(info.param)); });

// A batch PostgreSQL refuses (text that is not UTF-8) while others are given at the same moment: that batch
// fails whole, and every other batch is stored whole.
TEST(ConcurrentBatchesPostgres, ARefusedBatchFailsAloneWhileTheOthersAreStored) {
    PostgresCluster cluster;
    TOMMERLY_NEED_POSTGRES(cluster);
    server::PostgresStore store(cluster.Url(), 8);
    constexpr int Threads = 12, Batches = 6, Rows = 4;
    std::vector<std::vector<int>> outcome(Threads);  // per batch: 1 stored, 0 failed
    AllAtOnce(Threads, [&](int t) {
        for (int b = 0; b < Batches; ++b) {
            std::vector<server::ObservationRow> rows;
            const bool bad = (t + b) % 5 == 0;
            for (int r = 0; r < Rows; ++r) {
                const std::string id =
                    "t" + std::to_string(t) + "b" + std::to_string(b) + "r" + std::to_string(r);
                rows.push_back(Row(id, r, 1000 + r, bad && r == Rows - 1 ? "{\"note\":\"\xff\"}" : "{}"));
            }
            try {
                store.Insert(rows);
                outcome[t].push_back(1);
            } catch (const server::StoreError&) {
                outcome[t].push_back(0);
            }
        }
    });
    std::set<std::string> held;
    for (const auto& o : store.After(Project, 0, "", 100000))
        held.insert(o.Id);
    int expectedRows = 0;
    for (int t = 0; t < Threads; ++t)
        for (int b = 0; b < Batches; ++b) {
            const bool bad = (t + b) % 5 == 0;
            EXPECT_EQ(outcome[t][b], bad ? 0 : 1) << "sender " << t << " batch " << b;
            for (int r = 0; r < Rows; ++r)
                EXPECT_EQ(
                    held.count("t" + std::to_string(t) + "b" + std::to_string(b) + "r" + std::to_string(r)),
                    bad ? 0u : 1u);
            if (!bad) expectedRows += Rows;
        }
    EXPECT_EQ(store.Count(Project), expectedRows);
}

}  // namespace
}  // namespace tommerly::testing
