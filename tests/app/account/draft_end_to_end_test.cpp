// A project leader publishes a draft model version from the drawing, through the real service: "Modell"
// shows only while a draft waits, the sheet shows the draft's summary and migration table before the
// publish button, and the published version is then offered, not switched to.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "app/account/account_service.h"
#include "app/checking/check_session.h"
#include "app/screens/draft/draft_ui.h"
#include "app/screens/home/home_ui.h"
#include "app/shell/app_root.h"
#include "app/shell/project_switch.h"
#include "app/support/screen_harness.h"
#include "support/sync_service.h"
#include "support/temp_dir.h"

namespace tommerly::app {
namespace {

std::string Field(const std::string& out, const std::string& key) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(key + " ")) return line.substr(key.size() + 1);
    return {};
}

TEST(DraftEndToEnd, ALeaderReviewsAndPublishesTheDraftFromTheDrawing) {
    testing::TempDir serviceData;
    testing::SyncService service(TOMMERLY_SYNC_PROGRAM, serviceData.Path());
    service.Demo = false;
    auto admin = [&](std::vector<std::string> args) {
        std::string out;
        EXPECT_EQ(service.Admin(args, out), 0) << args[0] << " " << args[1] << ": " << out;
        return out;
    };
    admin({"firm", "add", "--id", "912345678", "--name", "Fjellbygg AS"});
    const std::string invited =
        admin({"account", "invite", "--firm", "912345678", "--name", "Lars Leder", "--role", "leader"});
    const std::string leader = Field(invited, "konto");
    admin({"project", "add", "--firm", "912345678", "--id", "fjell-7", "--name", "Fjellveien 7", "--leader",
           leader});
    admin({"project", "import", "--project", "fjell-7", "--version", "1", "--package", TOMMERLY_ASSETS_DIR});
    admin({"project", "publish", "--project", "fjell-7", "--reviewed"});
    admin({"project", "import", "--project", "fjell-7", "--version", "2", "--package", TOMMERLY_ASSETS_DIR});
    std::string error;
    ASSERT_TRUE(service.Start(error)) << error;

    testing::ScreenHarness screen;
    screen.Platform.PackageFolder = TOMMERLY_ASSETS_DIR;
    ASSERT_TRUE(ProjectSwitch::AddTo(*screen.World, service.Url(), std::nullopt));
    screen.Boot();
    auto* accounts = screen.World->FindComponent<AccountService>(true);
    auto root = [&] { return screen.World->FindComponent<AppRoot>(true); };
    auto until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 6000 && !done(); ++i) {
            screen.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    ASSERT_TRUE(until([&] { return root()->Stage() == "klar"; }));
    ASSERT_TRUE(screen.Tap(HomeUi::SignInNo));
    ASSERT_TRUE(screen.Tap("XXXX-XXXX-XXXX-…"));
    ASSERT_TRUE(screen.Type(Field(invited, "kode")));
    ASSERT_TRUE(screen.Tap("Logg inn"));
    ASSERT_TRUE(until([&] { return accounts->SignedIn() && !accounts->Busy(); })) << service.ErrorLog();
    ASSERT_TRUE(accounts->Project("fjell-7"));
    ASSERT_TRUE(accounts->Project("fjell-7")->Draft) << "the list names the draft for its leader";
    ASSERT_TRUE(screen.Tap("Fjellveien 7"));
    ASSERT_TRUE(until([&] {
        AppRoot* r = root();
        return r && r->Work().Project()->Id == "fjell-7" && r->Stage() == "klar" && !accounts->Busy();
    })) << service.ErrorLog();

    ASSERT_TRUE(screen.Tap("Modell"));
    ASSERT_TRUE(until([&] { return !accounts->Busy(); }));
    EXPECT_TRUE(screen.Expect("Kladd: versjon 2"));
    const auto* draft = screen.World->FindComponent<DraftUi>(true);
    ASSERT_TRUE(draft->Draft());
    ASSERT_FALSE(draft->Draft()->RefusalNo) << *draft->Draft()->RefusalNo;
    EXPECT_TRUE(screen.Expect(DraftUi::TableHeadNo(draft->Draft()->Rows.size())));
    EXPECT_FALSE(draft->Draft()->SummaryNo.empty());
    EXPECT_TRUE(screen.Expect(draft->Draft()->SummaryNo));

    ASSERT_TRUE(screen.Tap(DraftUi::PublishNo("2")));
    ASSERT_TRUE(until([&] { return !accounts->Busy(); }));
    EXPECT_TRUE(screen.Expect("Versjon 2 er publisert.")) << service.ErrorLog();
    // The list came again: version 2 is the published one, no draft waits, and the open check goes on with
    // version 1.
    ASSERT_TRUE(accounts->Project("fjell-7")->Published);
    EXPECT_EQ(accounts->Project("fjell-7")->Published->Version, "2");
    EXPECT_FALSE(accounts->Project("fjell-7")->Draft);
    EXPECT_EQ(screen.World->FindComponent<CheckSession>(true)->ModelVersion, "1");
    ASSERT_TRUE(screen.Back());
    EXPECT_TRUE(screen.ExpectNot("Modell"));
}

}  // namespace
}  // namespace tommerly::app
