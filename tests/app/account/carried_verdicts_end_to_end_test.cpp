// A worker's approval on version 1 meets version 2 through the real service: the wall they approved moves
// 12 mm in version 2, so on opening 2 it waits for a new check with the table's reason, while a wall that
// did not move keeps its approval; the tables stay on the device, so the same holds offline; a new approval
// on version 2 counts again.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "app/account/account_service.h"
#include "app/checking/check_session.h"
#include "app/screens/home/home_ui.h"
#include "app/shell/app_root.h"
#include "app/shell/project_switch.h"
#include "app/support/screen_harness.h"
#include "support/glb_edit.h"
#include "support/sync_service.h"
#include "support/temp_dir.h"

namespace tommerly::app {
namespace {

using nlohmann::json;

std::string Field(const std::string& out, const std::string& key) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(key + " ")) return line.substr(key.size() + 1);
    return {};
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CarriedVerdictsEndToEnd, AnApprovalOnAWallVersionTwoMovedWaitsWithTheReason) {
    testing::TempDir serviceData;
    testing::SyncService service(TOMMERLY_SYNC_PROGRAM, serviceData.Path());
    service.Demo = false;
    auto admin = [&](std::vector<std::string> args) {
        std::string out;
        EXPECT_EQ(service.Admin(args, out), 0) << args[0] << " " << args[1] << ": " << out;
        return out;
    };
    admin({"firm", "add", "--id", "912345678", "--name", "Fjellbygg AS"});
    const std::string leader =
        Field(admin({"account", "invite", "--firm", "912345678", "--name", "Lars Leder", "--role", "leader"}),
              "konto");
    const std::string invited =
        admin({"account", "invite", "--firm", "912345678", "--name", "Kari Arbeider", "--role", "worker"});
    admin({"project", "add", "--firm", "912345678", "--id", "fjell-7", "--name", "Fjellveien 7", "--leader",
           leader});
    admin({"project", "member", "add", "--project", "fjell-7", "--account", Field(invited, "konto")});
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
    auto check = [&] { return screen.World->FindComponent<CheckSession>(true); };
    auto* accounts = screen.World->FindComponent<AccountService>(true);
    auto* opener = screen.World->FindComponent<ProjectSwitch>(true);
    auto openOn = [&](const std::string& version) {
        return until([&] {
            AppRoot* r = root();
            return r && r->Work().Project()->Id == "fjell-7" && r->Stage() == "klar" && r->HasOpenProject() &&
                   check()->ModelVersion == version;
        });
    };
    ASSERT_TRUE(until([&] { return root()->Stage() == "klar"; }));
    ASSERT_TRUE(screen.Tap(HomeUi::SignInNo));
    ASSERT_TRUE(screen.Tap("XXXX-XXXX-XXXX-…"));
    ASSERT_TRUE(screen.Type(Field(invited, "kode")));
    ASSERT_TRUE(screen.Tap("Logg inn"));
    ASSERT_TRUE(until([&] { return accounts->SignedIn() && !accounts->Busy(); })) << service.ErrorLog();
    ASSERT_TRUE(screen.Tap("Fjellveien 7"));
    ASSERT_TRUE(openOn("1")) << service.ErrorLog();

    // On version 1 the worker approves two walls, as the card records them.
    json elements = json::parse(Read(std::string(TOMMERLY_ASSETS_DIR) + "/elements.json"));
    int32_t wall = 0, other = 0;
    for (const json& e : elements)
        if (e["node"] == "Vegg_14_Yttervegg")
            wall = e["id"];
        else if (e["node"] == "Vegg_11_Yttervegg")
            other = e["id"];
    ASSERT_TRUE(wall && other);
    core::Observation o;
    o.Verdict = core::Verdict::Godkjent;
    o.Who = "Kari Arbeider";
    o.ModelVersion = check()->ModelVersion;
    for (const int32_t id : {wall, other}) {
        o.ElementId = id;
        o.At = screen.Platform.Clock.Now();
        ASSERT_EQ(root()->Work().Record(o).Status, RecordStatus::Saved);
    }
    ASSERT_TRUE(until([&] { return root()->Work().Unsent() == 0; })) << service.ErrorLog();
    EXPECT_EQ(check()->Progress("wall").Answered, 2);

    // Version 2 moves the south wall 12 mm east, its model's node with it (a model unit is 100 mm).
    testing::TempDir v2;
    for (json& e : elements)
        if (e["id"] == wall)
            for (const char* key : {"centre_mm", "min_mm", "max_mm"})
                e[key][0] = e[key][0].get<double>() + 12;
    v2.Write("elements.json", elements.dump());
    v2.Write("tilvalg.json", Read(std::string(TOMMERLY_ASSETS_DIR) + "/tilvalg.json"));
    v2.Write("model.glb",
             testing::WithGlbJson(Read(std::string(TOMMERLY_ASSETS_DIR) + "/model.glb"), [](json& doc) {
                 for (json& n : doc["nodes"])
                     if (n["name"] == "Vegg_14_Yttervegg")
                         n["translation"][0] = n["translation"][0].get<double>() + 0.12;
             }));
    admin({"--as", leader, "project", "import", "--project", "fjell-7", "--version", "2", "--package",
           v2.Path()});
    admin({"--as", leader, "project", "publish", "--project", "fjell-7", "--reviewed"});

    // The worker takes version 2: the package and its table come, and the project opens on 2.
    accounts->Refresh();
    ASSERT_TRUE(until([&] {
        const ServiceProject* p = accounts->Project("fjell-7");
        return !accounts->Busy() && p && p->Published && p->Published->Version == "2";
    })) << service.ErrorLog();
    accounts->Fetch(*accounts->Project("fjell-7"));
    ASSERT_TRUE(until([&] { return !accounts->Busy() && !accounts->Fetching("fjell-7"); }));
    ASSERT_TRUE(accounts->Cache().Migration("fjell-7", "2")) << "the table is kept with the package";
    opener->OpenKept("fjell-7");
    ASSERT_TRUE(openOn("2")) << service.ErrorLog();

    const std::string reason = "Flyttet 12 mm — må kontrolleres på nytt.";
    auto expectCarried = [&] {
        const auto moved = check()->CarriedOn(wall);
        ASSERT_TRUE(moved);
        EXPECT_EQ(moved->Outcome, core::Carry::Avventer);
        EXPECT_EQ(moved->Current(), core::Verdict::None);
        EXPECT_EQ(moved->Mark(), core::Mark::Ukjent);
        EXPECT_EQ(moved->ReasonNo, reason);
        // The observation keeps the version it was made on.
        EXPECT_EQ(moved->Observation->ModelVersion, "1");
        const auto kept = check()->CarriedOn(other);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->Outcome, core::Carry::Carried);
        EXPECT_EQ(kept->Current(), core::Verdict::Godkjent);
        // Of the walls only the one that stayed counts as answered on 2.
        EXPECT_EQ(check()->Progress("wall").Answered, 1);
    };
    expectCarried();
    // Offline, started again: the kept tables say the same.
    service.Stop();
    screen.World->DetachAndDestroy(&accounts->Object());
    screen.World->DetachAndDestroy(&root()->Object());
    screen.Frames(1);
    ASSERT_TRUE(ProjectSwitch::AddTo(*screen.World, service.Url(), std::nullopt));
    screen.Boot();
    accounts = screen.World->FindComponent<AccountService>(true);
    ASSERT_TRUE(until([&] { return root()->Stage() == "klar" && !accounts->Busy(); }));
    ASSERT_TRUE(screen.Tap("Fjellveien 7"));
    ASSERT_TRUE(openOn("2"));
    expectCarried();

    // A new approval on version 2 counts, without a reason.
    core::Observation again = o;
    again.ElementId = wall;
    again.ModelVersion = "2";
    again.At = screen.Platform.Clock.Now();
    ASSERT_EQ(root()->Work().Record(again).Status, RecordStatus::Saved);
    EXPECT_EQ(check()->CarriedOn(wall)->Current(), core::Verdict::Godkjent);
    EXPECT_EQ(check()->CarriedOn(wall)->ReasonNo, std::nullopt);
}

}  // namespace
}  // namespace tommerly::app
