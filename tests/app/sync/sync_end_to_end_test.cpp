// Two phones and one sync service on loopback, as the program runs them: the foreman records "Avvik" on a
// wall, and the project leader's phone, started afterwards, has it after its first pull.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/storage/local_store.h"
#include "app/sync/pull_state.h"
#include "core/checking/observation.h"
#include "core/org/project.h"
#include "core/storage/ndjson.h"
#include "engine/platform/platform.h"
#include "support/child_process.h"
#include "support/sync_service.h"
#include "support/temp_dir.h"

namespace tommerly::app {
namespace {

using nlohmann::json;
using testing::ChildProcess;
using testing::SyncService;
using testing::TempDir;

const std::string Project = "361580";

std::string Script(const std::string& name) {
    return std::string(TOMMERLY_SOURCE_DIR) + "/tests/app/sync/" + name;
}

// One phone: a data folder of its own, read and written as the program does.
struct Phone {
    TempDir Data;
    engine::Platform Platform;

    Phone() {
        Platform.DataFolder = Data.Path();
        Platform.Log.SetPrinting(false);
    }
    std::vector<core::OutboxEntry> Outbox() {
        core::Outbox box([this] { return Platform.Clock.UtcNow(); });
        LocalStore::LoadOutbox(Platform, &box);
        return box.Entries();
    }
    std::vector<core::ObservationPtr> ProjectLog() {
        core::Project p;
        p.Id = Project;
        LocalStore::LoadLog(Platform, &p);
        return p.Log().Entries();
    }
    std::string LogFile() const { return Data.File("run.log"); }
};

// What one run of the program said (its standard error) and how it ended.
struct PhoneRun {
    int ExitCode = -1;
    std::string Log;
};

// The program as `persona` on the bundled project, pointed at the service, driven by `script`; killed
// when it has not ended within `seconds`.
PhoneRun RunPhone(Phone& phone, const std::string& persona, const std::string& script,
                  const SyncService& service, const std::string& token, int seconds) {
    PhoneRun run;
    {
        ChildProcess p(TOMMERLY_PROGRAM,
                       {"--headless", "--no-render", "--assets", TOMMERLY_ASSETS_DIR, "--data-dir",
                        phone.Data.Path(), "--persona", persona, "--open", Project, "--sync", service.Url(),
                        "--token", token, "--script", script},
                       phone.LogFile());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (p.Running() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (p.Running()) p.Signal(SIGKILL);
        run.ExitCode = p.Wait();
    }
    std::ifstream in(phone.LogFile());
    std::ostringstream text;
    text << in.rdbuf();
    run.Log = text.str();
    return run;
}

// How often the service holds each entry id of the project, as a third device pulls them.
std::map<std::string, int> StoredIds(const SyncService& service, const std::string& token) {
    std::map<std::string, int> ids;
    httplib::Client c("127.0.0.1", service.Port());
    std::string cursor = "0";
    for (int page = 0; page < 100; ++page) {
        auto r = c.Get(("/v1/projects/" + Project + "/observations?after=" + cursor).c_str(),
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

TEST(SyncEndToEnd, TheForemansAvvikReachesTheLeaderAndBothOutboxesEndSent) {
    TempDir serviceData;
    SyncService service(TOMMERLY_SYNC_PROGRAM, serviceData.Path());
    std::string error;
    ASSERT_TRUE(service.Start(error)) << error;

    // The foreman places the house, measures the south wall 14 mm too wide and records "Avvik"; the script
    // itself waits for "Alt er sendt".
    Phone foreman;
    const PhoneRun first =
        RunPhone(foreman, "bas", Script("foreman_records_avvik.script"), service, service.Token("bas"), 90);
    ASSERT_EQ(first.ExitCode, 0) << first.Log;
    EXPECT_NE(first.Log.find("[script] the foreman's Avvik is sent"), std::string::npos) << first.Log;
    EXPECT_TRUE(foreman.Outbox().empty()) << "delivered entries are purged from the outbox file";
    const auto recorded = foreman.ProjectLog();
    ASSERT_EQ(recorded.size(), 1u);
    const core::Observation& avvik = *recorded[0];
    EXPECT_EQ(avvik.Verdict, core::Verdict::Avvik);
    // The name the service checks against the token's account.
    EXPECT_EQ(avvik.Who, "Demo Bas");

    // The leader's phone holds a verdict of its own from an earlier run that was never sent.
    Phone leader;
    {
        core::Observation own;
        own.ElementId = 1;
        own.Verdict = core::Verdict::Godkjent;
        own.Who = "Demo Leder";
        own.At = leader.Platform.Clock.Now();
        core::Outbox box([&] { return leader.Platform.Clock.UtcNow(); });
        box.Enqueue("00000000000000000000000000000001", "observation", core::Ndjson::Line(own), Project,
                    own.ModelVersion);
        ASSERT_TRUE(LocalStore::SaveOutbox(leader.Platform, &box));
        ASSERT_TRUE(LocalStore::Append(leader.Platform, Project, &own));
    }
    ASSERT_EQ(leader.Outbox().size(), 1u);
    const std::string leadersEntry = leader.Outbox()[0].Id;

    const PhoneRun second =
        RunPhone(leader, "leder", Script("leader_sees_it.script"), service, service.Token("leder"), 60);
    ASSERT_EQ(second.ExitCode, 0) << second.Log;
    const std::string pulled =
        "[Tommerly] sync: pulled 1 observation into 361580 (Demo Bas: Avvik on element " +
        std::to_string(avvik.ElementId) + ")";
    EXPECT_NE(second.Log.find(pulled), std::string::npos) << second.Log;
    EXPECT_NE(second.Log.find("[script] the foreman's Avvik is in the leader's log"), std::string::npos)
        << second.Log;
    EXPECT_TRUE(leader.Outbox().empty());

    // The leader's log file: its own verdict, then the foreman's line as the foreman's phone wrote it.
    const auto leadersLog = leader.ProjectLog();
    ASSERT_EQ(leadersLog.size(), 2u);
    EXPECT_EQ(leadersLog[0]->Who, "Demo Leder");
    EXPECT_EQ(core::Ndjson::Line(*leadersLog[1]), core::Ndjson::Line(avvik));

    // The service holds each of the two entries once; the leader took only the foreman's.
    PullState taken(leader.Platform, Project);
    taken.Load();
    EXPECT_FALSE(taken.Has(leadersEntry));
    const auto stored = StoredIds(service, service.Token("arbeider"));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored.count(leadersEntry) ? stored.at(leadersEntry) : 0, 1);
    for (const auto& [id, times] : stored) {
        EXPECT_EQ(times, 1) << id;
        if (id != leadersEntry) {
            EXPECT_TRUE(taken.Has(id)) << id;
        }
    }
}

}  // namespace
}  // namespace tommerly::app
