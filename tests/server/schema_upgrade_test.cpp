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

INSTANTIATE_TEST_SUITE_P(Engines, SchemaUpgrade, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return std::string(EngineName(info.param)); });

}  // namespace
}  // namespace tommerly::testing
