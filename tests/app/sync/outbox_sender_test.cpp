#include "app/sync/outbox_sender.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/storage/local_store.h"
#include "app/sync/pull_state.h"
#include "app/sync/sync_settings.h"
#include "core/checking/observation.h"
#include "core/common/date_format.h"
#include "core/common/guid.h"
#include "core/org/project.h"
#include "core/storage/ndjson.h"
#include "engine/platform/platform.h"
#include "support/postgres_cluster.h"
#include "support/sync_service.h"
#include "support/temp_dir.h"

namespace tommerly::app {
namespace {

using nlohmann::json;
using testing::PostgresCluster;
using testing::SyncService;
using testing::TempDir;

// One phone: its data folder, clock, outbox (saved as the app saves it), the model project's log, and the
// sender pointed at the service with the token of one persona's account.
struct Phone {
    TempDir Data;
    engine::Platform Platform;
    core::Outbox Box{[this] { return Platform.Clock.UtcNow(); }};
    core::ObservationLog Log;
    std::unique_ptr<OutboxSender> Sender;
    std::string Name;
    int Saves = 0;

    Phone(const std::string& url, const std::string& token, std::string name,
          OutboxSender::Options options = {})
        : Name(std::move(name)) {
        Platform.DataFolder = Data.Path();
        Platform.Log.SetPrinting(false);
        Platform.Clock.Freeze(*core::DateFormat::ParseRoundTrip("2025-03-14T09:00:00.0000000+01:00"));
        Start(url, token, options);
    }
    // As the app does at start: the log and the outbox read back from the files, and a new sender.
    void Start(const std::string& url, const std::string& token, OutboxSender::Options options = {}) {
        Sender = std::make_unique<OutboxSender>(
            Platform, Box,
            [this] {
                ++Saves;
                LocalStore::SaveOutbox(Platform, &Box);
            },
            SyncSettings{url, token}, "361580", Log, options);
    }

    // What the check screen does on "Avvik" or "Godkjent".
    std::string Record(int elementId, core::Verdict verdict) {
        core::Observation o;
        o.ElementId = elementId;
        o.Verdict = verdict;
        o.MeasuredMm = 2.5;
        o.Who = Name;
        o.At = Platform.Clock.Now();
        auto shared = std::make_shared<const core::Observation>(o);
        Log.Add(shared);
        const std::string id = core::Guid::New().Text();
        Box.Enqueue(id, "observation", core::Ndjson::Line(o), "361580", std::nullopt);
        LocalStore::SaveOutbox(Platform, &Box);
        LocalStore::Append(Platform, "361580", shared.get());
        return id;
    }

    // Polls as frames would, until `done` holds; a bound on real time so that a fault fails instead of
    // hanging.
    bool PollUntil(const std::function<bool()>& done, int seconds = 30) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            Sender->Poll();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    bool Settled() { return !Sender->InFlight() && Box.PendingCount() == 0; }

    int StoredEntries() {
        core::Outbox read([this] { return Platform.Clock.UtcNow(); });
        LocalStore::LoadOutbox(Platform, &read);
        return static_cast<int>(read.Entries().size());
    }
};

// Every entry id the service holds for the model project, as another device pulls them.
std::map<std::string, int> StoredIds(const SyncService& service, const std::string& token) {
    std::map<std::string, int> ids;
    httplib::Client c("127.0.0.1", service.Port());
    std::string cursor = "0";
    for (int page = 0; page < 100; ++page) {
        auto r = c.Get(("/v1/projects/361580/observations?after=" + cursor).c_str(),
                       {{"Authorization", "Bearer " + token}});
        if (!r || r->status != 200) break;
        const json j = json::parse(r->body);
        for (const auto& o : j["observations"])
            ++ids[o["id"].get<std::string>()];
        cursor = j["next"];
        if (!j["more"].get<bool>()) break;
    }
    return ids;
}

struct Service {
    TempDir Folder;
    std::unique_ptr<PostgresCluster> Pg;
    std::unique_ptr<SyncService> Process;
    std::string Error;

    explicit Service(bool postgres) {
        if (postgres) {
            Pg = std::make_unique<PostgresCluster>();
            if (!Pg->Started()) return;
        }
        Process = std::make_unique<SyncService>(TOMMERLY_SYNC_PROGRAM, Folder.Path(), Pg ? Pg->Url() : "");
        if (!Process->Start(Error)) Process.reset();
    }
};

#define NEED_SERVICE(s)                              \
    do {                                             \
        if ((s).Pg) TOMMERLY_NEED_POSTGRES(*(s).Pg); \
        ASSERT_TRUE((s).Process) << (s).Error;       \
    } while (0)

TEST(OutboxSender, DeliversTheOutboxPurgesItAndSavesAfterTheChange) {
    Service s(false);
    NEED_SERVICE(s);
    Phone bas(s.Process->Url(), s.Process->Token("bas"), "Demo Bas");
    const std::string ids[] = {bas.Record(1, core::Verdict::Godkjent), bas.Record(2, core::Verdict::Avvik),
                               bas.Record(3, core::Verdict::Godkjent)};
    EXPECT_EQ(bas.Box.StatusLineNo(), "Ikke sendt: 3");
    int changed = 0;
    auto sub = bas.Sender->Changed.Subscribe([&] { ++changed; });
    ASSERT_TRUE(bas.PollUntil([&] { return bas.Settled(); }));
    EXPECT_EQ(bas.Box.StatusLineNo(), "Alt er sendt");
    EXPECT_TRUE(bas.Box.Entries().empty());
    EXPECT_EQ(bas.StoredEntries(), 0);
    EXPECT_GE(bas.Saves, 1);
    EXPECT_GE(changed, 1);
    const auto stored = StoredIds(*s.Process, s.Process->Token("leder"));
    EXPECT_EQ(stored.size(), 3u);
    for (const auto& id : ids)
        EXPECT_EQ(stored.count(id), 1u) << id;
}

// The foreman records "Avvik" on a wall; the project leader's phone has it after its next pull, in its
// log and in its log file, once, also after the leader's app starts again.
TEST(OutboxSender, AVerdictOfOnePhoneReachesTheOtherAfterItsNextPullOnce) {
    Service s(false);
    NEED_SERVICE(s);
    Phone bas(s.Process->Url(), s.Process->Token("bas"), "Demo Bas");
    const std::string leaderToken = s.Process->Token("leder");
    Phone leder(s.Process->Url(), leaderToken, "Demo Leder", {.PullEverySeconds = 5});
    ASSERT_TRUE(leder.PollUntil([&] { return !leder.Sender->InFlight(); }));  // the first pull: nothing yet
    std::vector<core::ObservationPtr> pulled;
    auto told = leder.Sender->Pulled.Subscribe([&](const core::ObservationPtr& o) { pulled.push_back(o); });

    bas.Record(42, core::Verdict::Avvik);
    ASSERT_TRUE(bas.PollUntil([&] { return bas.Settled(); }));
    // Not before the leader's next pull is due.
    leder.Sender->Poll();
    EXPECT_EQ(leder.Log.Current(42), nullptr);
    leder.Platform.Clock.Advance(core::TimeSpan::FromSeconds(5));
    ASSERT_TRUE(leder.PollUntil([&] { return leder.Log.Current(42) != nullptr; }));
    EXPECT_EQ(leder.Log.Current(42)->Verdict, core::Verdict::Avvik);
    EXPECT_EQ(leder.Log.Current(42)->Who, "Demo Bas");
    EXPECT_EQ(leder.Log.AvvikCount(), 1);
    ASSERT_EQ(pulled.size(), 1u);
    EXPECT_EQ(pulled[0], leder.Log.Current(42));
    EXPECT_EQ(bas.Box.StatusLineNo(), "Alt er sendt");
    EXPECT_EQ(leder.Box.StatusLineNo(), "Alt er sendt");

    // The leader's app starts again: its log comes back from the file, and pulling adds nothing twice.
    core::Project again;
    again.Id = "361580";
    EXPECT_EQ(LocalStore::LoadLog(leder.Platform, &again).Loaded, 1);
    leder.Sender.reset();
    leder.Log = core::ObservationLog();
    for (const auto& o : again.Log().Entries())
        leder.Log.Add(o);
    leder.Start(s.Process->Url(), leaderToken);
    ASSERT_TRUE(leder.PollUntil([&] { return !leder.Sender->InFlight(); }));
    leder.Platform.Clock.Advance(core::TimeSpan::FromSeconds(60));
    ASSERT_TRUE(leder.PollUntil([&] { return !leder.Sender->InFlight(); }));
    EXPECT_EQ(leder.Log.Entries().size(), 1u);
    core::Project reread;
    reread.Id = "361580";
    EXPECT_EQ(LocalStore::LoadLog(leder.Platform, &reread).Loaded, 1);
}

// The leader's log file cannot be written when the foreman's verdict comes in: the verdict is not taken
// into memory alone (it would be gone at the next start); the next pull brings it again and then it is kept.
TEST(OutboxSender, APulledVerdictTheLogFileCouldNotTakeComesAgainWithTheNextPull) {
    Service s(false);
    NEED_SERVICE(s);
    Phone bas(s.Process->Url(), s.Process->Token("bas"), "Demo Bas");
    const std::string id = bas.Record(42, core::Verdict::Avvik);
    ASSERT_TRUE(bas.PollUntil([&] { return bas.Settled(); }));

    Phone leder(s.Process->Url(), s.Process->Token("leder"), "Demo Leder", {.PullEverySeconds = 5});
    // A folder where the log file should be: every append fails.
    const std::filesystem::path logFile = LocalStore::LogPath(leder.Platform, "361580");
    std::filesystem::create_directories(logFile);
    int errors = 0;
    auto sub = leder.Platform.Log.Listen([&](const std::string&, const std::string&, engine::LogLevel l) {
        if (l == engine::LogLevel::Error) ++errors;
    });
    ASSERT_TRUE(leder.PollUntil([&] { return errors > 0 && !leder.Sender->InFlight(); }));
    for (int i = 0; i < 20; ++i)
        leder.Sender->Poll();
    EXPECT_EQ(leder.Log.Current(42), nullptr);
    EXPECT_FALSE(leder.Sender->Problem().empty());
    PullState taken(leder.Platform, "361580");
    taken.Load();
    EXPECT_FALSE(taken.Has(id));
    EXPECT_EQ(taken.Cursor(), "0");

    std::filesystem::remove(logFile);
    leder.Platform.Clock.Advance(core::TimeSpan::FromSeconds(5));
    ASSERT_TRUE(leder.PollUntil([&] { return leder.Log.Current(42) != nullptr; }));
    EXPECT_EQ(leder.Log.Entries().size(), 1u);
    core::Project reread;
    reread.Id = "361580";
    EXPECT_EQ(LocalStore::LoadLog(leder.Platform, &reread).Loaded, 1);
    PullState after(leder.Platform, "361580");
    after.Load();
    EXPECT_TRUE(after.Has(id));
}

// The app is killed after a pulled chunk's lines reached the log file but before the chunk was recorded
// (pulled.ndjson never got its line): the next start asks from the old cursor and writes nothing twice.
TEST(OutboxSender, APullCutOffBeforeItsRecordWritesNothingTwiceAfterTheRestart) {
    Service s(false);
    NEED_SERVICE(s);
    Phone bas(s.Process->Url(), s.Process->Token("bas"), "Demo Bas");
    for (int i = 1; i <= 30; ++i)
        bas.Record(i, core::Verdict::Godkjent);
    ASSERT_TRUE(bas.PollUntil([&] { return bas.Settled(); }));

    const std::string leaderToken = s.Process->Token("leder");
    Phone leder(s.Process->Url(), leaderToken, "Demo Leder", {.PullPage = 10, .ApplyPerPoll = 4});
    ASSERT_TRUE(
        leder.PollUntil([&] { return leder.Log.Entries().size() == 30 && !leder.Sender->InFlight(); }));
    const std::string written = leder.Data.Read("vezaraz/prosjekt/361580/log.ndjson");
    PullState before(leder.Platform, "361580");
    before.Load();
    const std::string end = before.Cursor();
    leder.Sender.reset();
    std::filesystem::remove(before.Path());

    leder.Log = core::ObservationLog();
    core::Project again;
    again.Id = "361580";
    EXPECT_EQ(LocalStore::LoadLog(leder.Platform, &again).Loaded, 30);
    leder.Start(s.Process->Url(), leaderToken, {.PullPage = 10, .ApplyPerPoll = 4});
    int pulled = 0;
    auto told = leder.Sender->Pulled.Subscribe([&](const core::ObservationPtr&) { ++pulled; });
    // Every page again, from the start, to where the first run had come.
    ASSERT_TRUE(leder.PollUntil([&] {
        PullState now(leder.Platform, "361580");
        now.Load();
        return !leder.Sender->InFlight() && now.Cursor() == end;
    }));
    EXPECT_EQ(pulled, 0);
    const std::string after = leder.Data.Read("vezaraz/prosjekt/361580/log.ndjson");
    EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 30);
    EXPECT_TRUE(after == written) << "the log file changed";
}

class Restart : public ::testing::TestWithParam<bool> {};

// The service dies in the middle of the sends, twice: the phone marks what it could not deliver failed,
// holds it back for the back-off, and once the service is back every entry is stored exactly once.
TEST_P(Restart, TheServiceKilledMidSendsLeavesEveryEntryStoredExactlyOnce) {
    Service s(GetParam());
    NEED_SERVICE(s);
    Phone bas(s.Process->Url(), s.Process->Token("bas"), "Demo Bas",
              {.MaxBatch = 4, .PullEverySeconds = 3600});
    std::vector<std::string> ids;
    for (int i = 0; i < 40; ++i)
        ids.push_back(bas.Record(100 + i, i % 3 ? core::Verdict::Godkjent : core::Verdict::Avvik));

    for (int kill = 0; kill < 2; ++kill) {
        const size_t before = bas.Box.Entries().size();
        ASSERT_TRUE(bas.PollUntil([&] { return bas.Box.Entries().size() < before; }));
        // The next batch is on its way when the service goes.
        bas.Sender->Poll();
        s.Process->Kill();
        ASSERT_TRUE(bas.PollUntil([&] {
            for (const auto& e : bas.Box.Entries())
                if (e.State == core::SendState::Failed) return !bas.Sender->InFlight();
            return false;
        }));
        // Held back: nothing goes out again before the pause is over.
        for (int i = 0; i < 20; ++i)
            bas.Sender->Poll();
        EXPECT_FALSE(bas.Sender->InFlight());
        EXPECT_NE(bas.Box.StatusLineNo(), "Alt er sendt");
        for (const auto& e : bas.Box.Entries())
            if (e.State == core::SendState::Failed) {
                EXPECT_GE(e.Attempts, 1);
                EXPECT_TRUE(e.LastError && !e.LastError->empty());
            }
        ASSERT_TRUE(s.Process->Start(s.Error)) << s.Error;
        bas.Platform.Clock.Advance(core::TimeSpan::FromSeconds(core::Outbox::BackoffSeconds(1)));
    }
    ASSERT_TRUE(bas.PollUntil([&] {
        bas.Platform.Clock.Advance(core::TimeSpan::FromSeconds(1));
        return bas.Settled();
    }));
    EXPECT_EQ(bas.Box.StatusLineNo(), "Alt er sendt");
    EXPECT_EQ(bas.StoredEntries(), 0);
    const auto stored = StoredIds(*s.Process, s.Process->Token("leder"));
    EXPECT_EQ(stored.size(), ids.size());
    for (const auto& id : ids)
        EXPECT_EQ(stored.count(id) ? stored.at(id) : 0, 1) << id;
}

INSTANTIATE_TEST_SUITE_P(Engines, Restart, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "postgresql" : "sqlite"); });

// A service that takes no notice: the request waits on its own thread, every poll returns at once, and
// nothing about the entry changes until the answer is there.
TEST(OutboxSender, APollNeverWaitsForTheService) {
    Service s(false);
    NEED_SERVICE(s);
    Phone bas(s.Process->Url(), s.Process->Token("bas"), "Demo Bas", {.PullEverySeconds = 3600});
    ASSERT_TRUE(bas.PollUntil([&] { return !bas.Sender->InFlight(); }));  // the first pull
    s.Process->Pause();
    bas.Record(5, core::Verdict::Avvik);
    bas.Sender->Poll();
    ASSERT_TRUE(bas.Sender->InFlight());
    for (int frame = 0; frame < 100; ++frame)
        bas.Sender->Poll();
    EXPECT_TRUE(bas.Sender->InFlight());
    ASSERT_EQ(bas.Box.Entries().size(), 1u);
    EXPECT_EQ(bas.Box.Entries()[0].State, core::SendState::Pending);
    EXPECT_EQ(bas.Box.Entries()[0].Attempts, 0);
    s.Process->Resume();
    ASSERT_TRUE(bas.PollUntil([&] { return bas.Settled(); }));
}

// An entry the service cannot read is refused by its line; the others of its batch go again at once and
// are delivered, and it alone stays, failed with the service's reason.
TEST(OutboxSender, OneUnreadableEntryDoesNotHoldTheOthersBack) {
    Service s(false);
    NEED_SERVICE(s);
    Phone bas(s.Process->Url(), s.Process->Token("bas"), "Demo Bas", {.PullEverySeconds = 3600});
    bas.Record(1, core::Verdict::Godkjent);
    core::OutboxEntry odd;
    odd.Id = "not-an-app-id";
    odd.Kind = "observation";
    odd.Payload = bas.Box.Entries()[0].Payload;
    odd.ProjectId = "361580";
    odd.CreatedAt = bas.Platform.Clock.UtcNow();
    bas.Box.Restore(odd);
    bas.Record(2, core::Verdict::Avvik);
    ASSERT_TRUE(bas.PollUntil([&] { return !bas.Sender->InFlight() && bas.Box.Entries().size() == 1; }));
    const core::OutboxEntry& left = bas.Box.Entries()[0];
    EXPECT_EQ(left.Id, "not-an-app-id");
    EXPECT_EQ(left.State, core::SendState::Failed);
    EXPECT_NE(left.LastError.value_or("").find("32 lowercase hexadecimal"), std::string::npos)
        << *left.LastError;
    EXPECT_EQ(bas.Box.StatusLineNo(), "Ikke sendt: 1");
    EXPECT_EQ(StoredIds(*s.Process, s.Process->Token("leder")).size(), 2u);
}

TEST(SyncSettings, TheCommandLineWinsOverTheFileAndAHalfPairSendsNothing) {
    TempDir data;
    engine::Platform p;
    p.DataFolder = data.Path();
    p.Log.SetPrinting(false);
    int errors = 0;
    auto sub = p.Log.Listen([&](const std::string&, const std::string&, engine::LogLevel l) {
        if (l == engine::LogLevel::Error) ++errors;
    });
    EXPECT_FALSE(SyncSettings::Resolve(p, std::nullopt, std::nullopt));
    EXPECT_EQ(errors, 0);

    data.Write("vezaraz/sync.json", R"({"url":"http://127.0.0.1:8750/","token":"abc.def"})");
    auto fromFile = SyncSettings::Resolve(p, std::nullopt, std::nullopt);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->Url, "http://127.0.0.1:8750");
    EXPECT_EQ(fromFile->Token, "abc.def");
    auto fromFlags = SyncSettings::Resolve(p, "https://sync.example:443", "t.u");
    ASSERT_TRUE(fromFlags);
    EXPECT_EQ(fromFlags->Url, "https://sync.example:443");

    // The address alone on a device not signed in there sends nothing; it is how a device starts before
    // its sign-in, so not an error. A token without an address is one.
    EXPECT_FALSE(SyncSettings::Resolve(p, "http://127.0.0.1:1", std::nullopt));
    EXPECT_EQ(errors, 0);
    EXPECT_FALSE(SyncSettings::Resolve(p, std::nullopt, "t.u"));
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(SyncSettings::Resolve(p, "ftp://127.0.0.1:1", "t.u"));
    EXPECT_EQ(errors, 2);
    data.Write("vezaraz/sync.json", "{\"url\":");
    EXPECT_FALSE(SyncSettings::Resolve(p, std::nullopt, std::nullopt));
    EXPECT_EQ(errors, 3);
}

}  // namespace
}  // namespace tommerly::app
