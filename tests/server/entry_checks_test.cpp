// What the service takes of an entry that reads well, the same on both stores: times ahead of its clock and
// text with NUL are refused with a reason; what is stored reads back whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "core/common/date_format.h"
#include "core/storage/ndjson.h"
#include "server/storage/sqlite_store.h"
#include "server/support/service_under_test.h"
#include "support/temp_dir.h"

namespace tommerly::testing {
namespace {

using nlohmann::json;
using namespace std::string_literals;

class EntryChecks : public ::testing::TestWithParam<Engine> {};

// An element observation by the foreman, made now; a case changes what it needs.
struct Made {
    core::OutboxEntry Entry;
    core::Observation Observation;
};

Made Fresh(int elementId) {
    Made m;
    m.Observation.ElementId = elementId;
    m.Observation.Verdict = core::Verdict::Godkjent;
    m.Observation.MeasuredMm = 3;
    m.Observation.Who = "Demo Bas";
    m.Observation.At = UtcNow();
    m.Entry.Id = NewId();
    m.Entry.Kind = "observation";
    m.Entry.ProjectId = "361580";
    m.Entry.CreatedAt = UtcNow();
    // Against the demo's published version, as the app records it.
    m.Entry.ModelVersion = "v1";
    m.Observation.ModelVersion = "v1";
    return m;
}

std::string LineOf(Made m) {
    m.Entry.Payload = core::Ndjson::Line(m.Observation);
    return core::Ndjson::Line(m.Entry);
}

core::DateTimeOffset Ahead(int64_t seconds) {
    return UtcNow() + core::TimeSpan::FromSeconds(seconds);
}

TEST_P(EntryChecks, AnEntryDatedAheadOfTheClockOrHoldingNulIsRefusedAndTheRestStoredWhole) {
    ServiceUnderTest s(GetParam(), {.MaxAheadSeconds = 3600});
    TOMMERLY_NEED_SERVICE(s);
    const std::string bas = s.Token("bas");
    const std::string leder = s.Token("leder");

    struct Case {
        const char* Name;
        std::function<void(Made&)> Change;
        bool Stored;
        const char* Reason;  // a part of the reason, for a refusal
    };
    const Case cases[] = {
        {"made now", [](Made&) {}, true, ""},
        {"observed in year 9999",
         [](Made& m) {
             m.Observation.At = *core::DateFormat::ParseRoundTrip("9999-12-31T00:00:00.0000000+00:00");
         },
         false, "ahead of the service's clock"},
        {"observed two hours ahead", [](Made& m) { m.Observation.At = Ahead(2 * 3600); }, false,
         "ahead of the service's clock"},
        {"observed half an hour ahead, within the skew", [](Made& m) { m.Observation.At = Ahead(1800); },
         true, ""},
        {"observed two hours ahead in local time with its offset, an instant of now",
         [](Made& m) { m.Observation.At = UtcNow().ToOffset(core::TimeSpan::FromHours(2)); }, true, ""},
        {"queued in year 9999",
         [](Made& m) {
             m.Entry.CreatedAt = *core::DateFormat::ParseRoundTrip("9999-12-31T00:00:00.0000000+00:00");
         },
         false, "ahead of the service's clock"},
        {"observed long ago",
         [](Made& m) {
             m.Observation.At = *core::DateFormat::ParseRoundTrip("2001-01-01T00:00:00.0000000+00:00");
         },
         true, ""},
        {"NUL in the entry's model version", [](Made& m) { m.Entry.ModelVersion = "v1\0x"s; }, false, "NUL"},
        {"NUL in the observation's model version", [](Made& m) { m.Observation.ModelVersion = "v1\0x"s; },
         false, "NUL"},
        {"NUL in the note", [](Made& m) { m.Observation.Note = "før\0etter"s; }, false, "NUL"},
        {"NUL in the scope key",
         [](Made& m) {
             m.Observation.ElementId = 0;
             m.Observation.Scope = "wall";
             m.Observation.ScopeId = "V1\0x"s;
             m.Observation.ItemId = "lodd";
         },
         false, "NUL"},
        {"a control character other than NUL in the note",
         [](Made& m) {
             m.Observation.Note =
                 "a\tb\x01"
                 "c";
         },
         true, ""},
        {"model version and scope kept whole",
         [](Made& m) {
             m.Entry.ModelVersion = "v1 ÆØÅ";
             m.Observation.ModelVersion = "v1 ÆØÅ";
             m.Observation.ElementId = 0;
             m.Observation.Scope = "wall";
             m.Observation.ScopeId = "V1 æøå";
             m.Observation.ItemId = "lodd";
         },
         true, ""},
    };
    int elementId = 100;
    int stored = 0;
    for (const Case& c : cases) {
        Made m = Fresh(++elementId);
        c.Change(m);
        const std::string line = LineOf(m);
        const auto reply = s.Post("361580", Lines({line}), bas);
        ASSERT_EQ(reply.Status, 200) << c.Name << ": " << reply.Body;
        const json r = json::parse(reply.Body)["results"][0];
        EXPECT_EQ(r["status"], c.Stored ? "stored" : "refused") << c.Name << ": " << reply.Body;
        if (!c.Stored) {
            EXPECT_NE(r["reason"].get<std::string>().find(c.Reason), std::string::npos)
                << c.Name << ": " << r;
            continue;
        }
        ++stored;
        // Read back by another device: the same payload and model version, byte for byte.
        const auto page = s.Get("361580", "?limit=500", leder);
        ASSERT_EQ(page.Status, 200) << page.Body;
        const json all = json::parse(page.Body)["observations"];
        ASSERT_FALSE(all.empty()) << c.Name;
        const json& back = all.back();
        EXPECT_EQ(back["id"], m.Entry.Id) << c.Name;
        EXPECT_EQ(back["payload"], core::Ndjson::Line(m.Observation)) << c.Name;
        EXPECT_EQ(back["modelVersion"], m.Entry.ModelVersion ? json(*m.Entry.ModelVersion) : json(nullptr))
            << c.Name;
    }
    EXPECT_EQ(s.Store().Count("361580"), stored);
}

// The entry from a clock years ahead is refused, so the real verdicts after it on the same element are
// what counts.
TEST_P(EntryChecks, AVerdictAfterARefusedFarFutureEntryIsNotSuperseded) {
    ServiceUnderTest s(GetParam());
    TOMMERLY_NEED_SERVICE(s);
    const std::string bas = s.Token("bas");
    Made future = Fresh(7);
    future.Observation.At = *core::DateFormat::ParseRoundTrip("9999-12-31T00:00:00.0000000+00:00");
    const auto refused = s.Post("361580", Lines({LineOf(future)}), bas);
    EXPECT_EQ(json::parse(refused.Body)["results"][0]["status"], "refused") << refused.Body;
    for (int i = 0; i < 3; ++i) {
        const auto reply = s.Post("361580", Lines({LineOf(Fresh(7))}), bas);
        const json r = json::parse(reply.Body)["results"][0];
        EXPECT_EQ(r["status"], "stored") << reply.Body;
        EXPECT_EQ(r["merge"], "Accepted") << "verdict " << i << ": " << reply.Body;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, EntryChecks, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return std::string(EngineName(info.param)); });

// The database file and the files SQLite keeps beside it belong to the service's user alone, whatever the
// umask lets others have; a file the operator made keeps its mode.
TEST(SqliteFile, TheServicesDatabaseIsMadeReadableByItsOwnerOnly) {
    TempDir dir;
    const mode_t umaskBefore = ::umask(022);
    struct Case {
        const char* Name;
        std::string Path;
        mode_t Before;  // 0: no file yet
        mode_t Expected;
    };
    const Case cases[] = {
        {"a new file", dir.File("new.sqlite"), 0, 0600},
        {"a file the operator made group-readable", dir.File("kept.sqlite"), 0640, 0640},
    };
    for (const Case& c : cases) {
        if (c.Before) {
            const int fd = ::open(c.Path.c_str(), O_CREAT | O_WRONLY, c.Before);
            ASSERT_GE(fd, 0) << c.Name;
            ::close(fd);
            ASSERT_EQ(::chmod(c.Path.c_str(), c.Before), 0) << c.Name;
        }
        {
            server::SqliteStore store(c.Path);
            store.AddDevice({"abc", "hash", "bas", "2025-03-14T08:30:00.0000000+00:00"});
            for (const std::string& file : {c.Path, c.Path + "-wal", c.Path + "-shm"}) {
                struct stat st {};
                ASSERT_EQ(::stat(file.c_str(), &st), 0) << c.Name << ": " << file;
                EXPECT_EQ(st.st_mode & 0777, c.Expected)
                    << c.Name << ": " << file << " is " << std::oct << (st.st_mode & 0777);
            }
        }
    }
    ::umask(umaskBefore);
}

}  // namespace
}  // namespace tommerly::testing
