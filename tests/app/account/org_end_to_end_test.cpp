// The app against the real service from an empty database: a firm, a leader, a worker and a project set up
// by the admin commands, the bundled package imported and published; the worker signs in on the app with the
// code the command printed, sees the project, downloads and checks its package, and records a verdict that
// reaches the service; started again with the service stopped, the app opens the kept package, and a verdict
// recorded then reaches the service once it is back.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "app/account/account_service.h"
#include "app/checking/check_session.h"
#include "app/model/element_bundle.h"
#include "app/screens/home/home_ui.h"
#include "app/shell/app_root.h"
#include "app/shell/project_switch.h"
#include "app/support/screen_harness.h"
#include "core/model/element_index.h"
#include "support/sync_service.h"
#include "support/temp_dir.h"

namespace tommerly::app {
namespace {

using nlohmann::json;

// The value after `key ` on a line of `out` ("konto …", "kode …").
std::string Field(const std::string& out, const std::string& key) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(key + " ")) return line.substr(key.size() + 1);
    return {};
}

TEST(OrgEndToEnd, AWorkerSignsInByTheCodeDownloadsAndHisVerdictsReachTheServiceOfflineOnesWhenItIsBack) {
    testing::TempDir serviceData;
    testing::SyncService service(TOMMERLY_SYNC_PROGRAM, serviceData.Path());
    service.Demo = false;
    auto admin = [&](std::vector<std::string> args) {
        std::string out;
        const int status = service.Admin(args, out);
        EXPECT_EQ(status, 0) << args[0] << " " << args[1] << ": " << out;
        return out;
    };
    admin({"firm", "add", "--id", "912345678", "--name", "Fjellbygg AS"});
    const std::string leader =
        Field(admin({"account", "invite", "--firm", "912345678", "--name", "Lars Leder", "--role", "leader"}),
              "konto");
    const std::string invited =
        admin({"account", "invite", "--firm", "912345678", "--name", "Kari Arbeider", "--role", "worker"});
    const std::string worker = Field(invited, "konto");
    const std::string code = Field(invited, "kode");
    ASSERT_FALSE(leader.empty());
    ASSERT_FALSE(code.empty()) << invited;
    admin({"project", "add", "--firm", "912345678", "--id", "fjell-7", "--name", "Fjellveien 7", "--address",
           "Fjellveien 7, 3800 Bø", "--leader", leader});
    admin({"project", "member", "add", "--project", "fjell-7", "--account", worker});
    admin({"project", "import", "--project", "fjell-7", "--version", "1", "--package", TOMMERLY_ASSETS_DIR});
    admin({"project", "publish", "--project", "fjell-7", "--reviewed"});
    std::string error;
    ASSERT_TRUE(service.Start(error)) << error;

    testing::ScreenHarness screen;
    screen.Platform.PackageFolder = TOMMERLY_ASSETS_DIR;
    ASSERT_TRUE(ProjectSwitch::AddTo(*screen.World, service.Url(), std::nullopt));
    screen.Boot();
    auto until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 6000 && !done(); ++i) {
            screen.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    auto root = [&] { return screen.World->FindComponent<AppRoot>(true); };
    auto* accounts = screen.World->FindComponent<AccountService>(true);
    ASSERT_TRUE(until([&] { return root()->Stage() == "klar"; }));

    ASSERT_TRUE(screen.Tap(HomeUi::SignInNo));
    ASSERT_TRUE(screen.Tap("XXXX-XXXX-XXXX-…"));
    ASSERT_TRUE(screen.Type(code));
    ASSERT_TRUE(screen.Tap("Logg inn"));
    ASSERT_TRUE(until([&] { return accounts->SignedIn() && !accounts->Busy(); })) << service.ErrorLog();
    EXPECT_EQ(accounts->Account()->AccountId, worker);
    ASSERT_TRUE(screen.Expect("Fjellveien 7"));
    ASSERT_TRUE(screen.Tap("Fjellveien 7"));
    ASSERT_TRUE(until([&] {
        AppRoot* r = root();
        return r && r->Work().Project()->Id == "fjell-7" && r->Stage() == "klar" && r->HasOpenProject();
    })) << service.ErrorLog();
    const auto kept = accounts->Cache().Current("fjell-7");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Version, "1");
    // The package's price list (imported with it) is the project's.
    EXPECT_NE(root()->Work().Prices(), nullptr);

    // A verdict as the check screen records it: the project's id and its model version, by the person.
    auto* check = screen.World->FindComponent<CheckSession>(true);
    core::Observation o;
    o.ElementId = root()->Bundle()->Index()->All().front()->Id;
    o.Verdict = core::Verdict::Godkjent;
    o.Who = "Kari Arbeider";
    o.At = screen.Platform.Clock.Now();
    o.ModelVersion = check->ModelVersion;
    ASSERT_EQ(root()->Work().Record(o).Status, RecordStatus::Saved);
    ASSERT_TRUE(until([&] { return root()->Work().Unsent() == 0; })) << service.ErrorLog();

    // The leader's view of the project on the service holds it, with its model version.
    httplib::Client c("127.0.0.1", service.Port());
    c.set_bearer_token_auth(service.Token(leader).c_str());
    const auto pulled = c.Get("/v1/projects/fjell-7/observations?after=0&limit=50");
    ASSERT_TRUE(pulled);
    ASSERT_EQ(pulled->status, 200) << pulled->body;
    const json j = json::parse(pulled->body);
    ASSERT_EQ(j["observations"].size(), 1u) << pulled->body;
    const json payload = json::parse(j["observations"][0]["payload"].get<std::string>());
    EXPECT_EQ(payload["elementId"], o.ElementId) << payload.dump();
    EXPECT_EQ(payload["modelVersion"], "1") << payload.dump();

    // Offline: the service stopped, the app started again opens the kept package and records; the verdict
    // reaches the service once it is back.
    service.Stop();
    screen.World->DetachAndDestroy(&accounts->Object());
    screen.World->DetachAndDestroy(&root()->Object());
    screen.Frames(1);
    ASSERT_TRUE(ProjectSwitch::AddTo(*screen.World, service.Url(), std::nullopt));
    screen.Boot();
    accounts = screen.World->FindComponent<AccountService>(true);
    ASSERT_TRUE(until([&] { return root()->Stage() == "klar" && !accounts->Busy(); }));
    EXPECT_TRUE(screen.Expect(HomeUi::OfflineNo));
    ASSERT_TRUE(screen.Tap("Fjellveien 7"));
    ASSERT_TRUE(until([&] {
        AppRoot* r = root();
        return r && r->Work().Project()->Id == "fjell-7" && r->Stage() == "klar" && r->HasOpenProject();
    }));
    core::Observation offline = o;
    offline.ElementId = root()->Bundle()->Index()->All().back()->Id;
    offline.Verdict = core::Verdict::Avvik;
    offline.At = screen.Platform.Clock.Now();
    ASSERT_EQ(root()->Work().Record(offline).Status, RecordStatus::Saved);
    screen.Frames(30);
    EXPECT_EQ(root()->Work().Unsent(), 1);
    ASSERT_TRUE(service.Start(error)) << error;
    // The sender's pause after a failed attempt is seconds long; the wait allows for it.
    for (int i = 0; i < 15000 && root()->Work().Unsent() != 0; ++i) {
        screen.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(root()->Work().Unsent(), 0) << service.ErrorLog();
    const auto after = c.Get("/v1/projects/fjell-7/observations?after=0&limit=50");
    ASSERT_TRUE(after);
    EXPECT_EQ(json::parse(after->body)["observations"].size(), 2u) << after->body;
}

}  // namespace
}  // namespace tommerly::app
