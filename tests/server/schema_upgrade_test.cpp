#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "server/access/directory.h"
#include "server/org/demo_seed.h"
#include "server/org/org_store.h"
#include "server/org/sql_link.h"
#include "server/storage/postgres_store.h"
#include "server/storage/sqlite_store.h"
#include "server/support/service_under_test.h"
#include "support/postgres_cluster.h"
#include "support/temp_dir.h"

namespace tommerly::testing {
namespace {

// A database as the service of schema version 1 left it: observations and devices, no organisation.
constexpr const char* VersionOne[] = {
    "CREATE TABLE schema_version (version INTEGER NOT NULL)",
    "INSERT INTO schema_version VALUES (1)",
    "CREATE TABLE devices (selector TEXT PRIMARY KEY, secret_hash TEXT NOT NULL, account_id TEXT NOT NULL, "
    "created_at TEXT NOT NULL)",
    "CREATE TABLE observations (seq {SERIAL} PRIMARY KEY, id TEXT NOT NULL UNIQUE, project_id TEXT NOT NULL, "
    "account_id TEXT NOT NULL, device TEXT NOT NULL, kind TEXT NOT NULL, payload TEXT NOT NULL, "
    "model_version "
    "TEXT, created_at TEXT NOT NULL, subject TEXT NOT NULL, at_ticks BIGINT NOT NULL, received_at TEXT NOT "
    "NULL)",
    "INSERT INTO devices VALUES ('sel', 'hash', 'bas', '2025-03-14T08:30:00.0000000+00:00')",
    "INSERT INTO observations (id, project_id, account_id, device, kind, payload, model_version, created_at, "
    "subject, at_ticks, received_at) VALUES ('0123456789abcdef0123456789abcdef', '361580', 'bas', 'sel', "
    "'observation', '{}', NULL, '2025-03-14T08:30:00.0000000+00:00', 'e:7', 1, "
    "'2025-03-14T08:30:01.0000000+00:00')",
};

void MakeVersionOne(server::SqlLink& link, const std::string& serial) {
    link.Begin(true);
    for (std::string sql : VersionOne) {
        if (const size_t at = sql.find("{SERIAL}"); at != std::string::npos) sql.replace(at, 8, serial);
        link.Run(sql, {});
    }
    link.Commit();
}

int64_t SchemaVersionOf(server::SqlLink& link) {
    link.Begin(false);
    const auto rows = link.Run("SELECT max(version) FROM schema_version", {});
    link.Commit();
    return std::stoll(rows.at(0).at(0).value_or("0"));
}

class SchemaUpgrade : public ::testing::TestWithParam<Engine> {};

// Opening a version-1 database makes it version 2: what devices sent and the devices themselves stay, the
// organisation's tables are there and empty, and the demo can be seeded into them. Opening it again
// changes nothing more.
TEST_P(SchemaUpgrade, AVersionOneDatabaseKeepsItsObservationsAndDevicesAndGainsTheOrganisation) {
    TempDir dir;
    std::unique_ptr<PostgresCluster> cluster;
    std::string where;
    if (GetParam() == Engine::Postgres) {
        cluster = std::make_unique<PostgresCluster>();
        TOMMERLY_NEED_POSTGRES(*cluster);
        where = cluster->Url();
    } else {
        where = dir.File("sync.sqlite");
        std::ofstream(where).flush();  // an empty file is an empty SQLite database
    }
    const auto link = [&] {
        return GetParam() == Engine::Postgres ? server::OpenPostgresLink(where)
                                              : server::OpenSqliteLink(where);
    };
    const auto open = [&]() -> std::unique_ptr<server::Store> {
        if (GetParam() == Engine::Postgres) return std::make_unique<server::PostgresStore>(where, 2);
        return std::make_unique<server::SqliteStore>(where);
    };
    MakeVersionOne(*link(), GetParam() == Engine::Postgres ? "BIGSERIAL" : "INTEGER");

    for (int opening = 0; opening < 2; ++opening) {
        auto store = open();
        EXPECT_EQ(SchemaVersionOf(*link()), server::Store::SchemaVersion) << "opening " << opening;
        EXPECT_EQ(store->Count("361580"), 1) << "opening " << opening;
        const auto kept = store->After("361580", 0, "", 10);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].Id, "0123456789abcdef0123456789abcdef");
        const auto device = store->FindDevice("sel");
        ASSERT_TRUE(device);
        EXPECT_EQ(device->AccountId, "bas");

        server::OrgStore org(link());
        if (opening == 0) {
            EXPECT_TRUE(org.Empty());
            EXPECT_TRUE(server::DemoSeed::Into(org, TOMMERLY_ASSETS_DIR, UtcNow()));
        } else {
            EXPECT_FALSE(server::DemoSeed::Into(org, TOMMERLY_ASSETS_DIR, UtcNow()));
        }
        server::Directory directory(org);
        const auto project = directory.FindProject("361580");
        ASSERT_TRUE(project) << "opening " << opening;
        ASSERT_EQ(project->Versions.size(), 1u);
        EXPECT_FALSE(project->Versions[0].IsDraft);
        EXPECT_TRUE(directory.SignIn("bas", UtcNow()));
        // The observation is still counted on the same project after the seed.
        EXPECT_EQ(store->Count("361580"), 1);
    }
}

server::ObservationRow NewRow(const std::string& id) {
    return {id,
            "361580",
            "bas",
            "sel",
            "observation",
            "{}",
            std::nullopt,
            "2025-03-14T09:26:53.0000000+00:00",
            "e:7",
            2,
            "2025-03-14T09:27:00.0000000+00:00"};
}

// The rows a database of version 1 or 2 holds (their observation tables are the same) keep their numbers
// and come first; rows stored after the upgrade are numbered above every one of them, so a device whose
// cursor is the highest old number gets exactly the new rows, also after the service starts again.
TEST_P(SchemaUpgrade, KeptRowsKeepTheirNumbersAndNewRowsAreNumberedAboveThem) {
    // An old row numbered far above what a fresh database gives, as a busy one of version 1 would have.
    constexpr int64_t HighOld = 9'000'000'000'000;
    for (const int oldVersion : {1, 2}) {
        SCOPED_TRACE(oldVersion);
        TempDir dir;
        std::unique_ptr<PostgresCluster> cluster;
        std::string where;
        if (GetParam() == Engine::Postgres) {
            cluster = std::make_unique<PostgresCluster>();
            TOMMERLY_NEED_POSTGRES(*cluster);
            where = cluster->Url();
        } else {
            where = dir.File("sync.sqlite");
            std::ofstream(where).flush();
        }
        const auto link = [&] {
            return GetParam() == Engine::Postgres ? server::OpenPostgresLink(where)
                                                  : server::OpenSqliteLink(where);
        };
        const auto open = [&]() -> std::unique_ptr<server::Store> {
            if (GetParam() == Engine::Postgres) return std::make_unique<server::PostgresStore>(where, 2);
            return std::make_unique<server::SqliteStore>(where);
        };
        MakeVersionOne(*link(), GetParam() == Engine::Postgres ? "BIGSERIAL" : "INTEGER");
        {
            auto l = link();
            l->Begin(true);
            l->Run(
                "INSERT INTO observations (seq, id, project_id, account_id, device, kind, payload, "
                "created_at, subject, at_ticks, received_at) VALUES (" +
                    std::to_string(HighOld) +
                    ", 'old-high', '361580', 'bas', 'sel', 'observation', '{}', "
                    "'2025-03-14T08:31:00.0000000+00:00', 'e:8', 1, '2025-03-14T08:31:01.0000000+00:00')",
                {});
            l->Run("UPDATE schema_version SET version = " + std::to_string(oldVersion), {});
            l->Commit();
        }

        int64_t lastNew = HighOld;
        for (int opening = 0; opening < 2; ++opening) {
            SCOPED_TRACE(opening);
            auto store = open();
            EXPECT_EQ(SchemaVersionOf(*link()), server::Store::SchemaVersion);
            const std::string id = "new-" + std::to_string(opening);
            ASSERT_TRUE(store->Insert({NewRow(id)}).at(0).Stored);

            const auto all = store->After("361580", 0, "", 10);
            ASSERT_EQ(all.size(), static_cast<size_t>(3 + opening));
            EXPECT_EQ(all[0].Id, "0123456789abcdef0123456789abcdef");
            EXPECT_EQ(all[0].Seq, 1);
            EXPECT_EQ(all[1].Id, "old-high");
            EXPECT_EQ(all[1].Seq, HighOld);
            EXPECT_EQ(all.back().Id, id);
            EXPECT_GT(all.back().Seq, lastNew);
            // A device that had everything before this opening gets just the new row.
            const auto fresh = store->After("361580", lastNew, "", 10);
            ASSERT_EQ(fresh.size(), 1u);
            EXPECT_EQ(fresh[0].Id, id);
            lastNew = all.back().Seq;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SchemaUpgrade, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return std::string(EngineName(info.param)); });

}  // namespace
}  // namespace tommerly::testing
