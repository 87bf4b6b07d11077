// Signing out from the home screen: the device forgets the token and the person's kept list and packages,
// never an unsent verdict; with verdicts unsent it says so and asks first; afterwards the app is back at the
// sign-in, as a device that never signed in starts. While signed in, the role chip shows the account and
// offers no demo persona in its place.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "app/account/account_service.h"
#include "app/account/device_account.h"
#include "app/account/package_cache.h"
#include "app/account/project_list.h"
#include "app/screens/home/home_ui.h"
#include "app/shell/app_root.h"
#include "app/shell/project_switch.h"
#include "app/storage/local_store.h"
#include "app/support/org_stand_in.h"
#include "app/support/screen_harness.h"
#include "app/sync/outbox_sender.h"
#include "app/sync/sync_settings.h"
#include "app/work/identity.h"
#include "core/checking/observation.h"
#include "engine/ui/text.h"

namespace tommerly::app {
namespace {

namespace fs = std::filesystem;
using testing::OrgStandIn;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct SignOutTest : ::testing::Test {
    OrgStandIn service;
    testing::ScreenHarness screen;
    AccountService* accounts = nullptr;
    ProjectSwitch* switcher = nullptr;

    AppRoot* Root() { return screen.World->FindComponent<AppRoot>(true); }
    HomeUi* Home() { return screen.World->FindComponent<HomeUi>(true); }
    bool Until(const std::function<bool()>& done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            screen.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    std::string Chip() { return Home()->RoleChip()->Content; }
    std::string PackagesFolder() {
        return (fs::path(LocalStore::Root(screen.Platform)) / PackageCache::Folder).string();
    }
    int OutboxEntries() {
        core::Outbox box([this] { return screen.Platform.Clock.UtcNow(); });
        LocalStore::LoadOutbox(screen.Platform, &box);
        return static_cast<int>(box.Entries().size());
    }

    // Signed in by the code on the sign-in sheet, the project's package downloaded and kept.
    void SignInAndKeepThePackage() {
        screen.Platform.PackageFolder = TOMMERLY_ASSETS_DIR;
        // The bundled package, as the project's published one.
        service.Files = {{"model.glb", Read(std::string(TOMMERLY_ASSETS_DIR) + "/model.glb")},
                         {"elements.json", Read(std::string(TOMMERLY_ASSETS_DIR) + "/elements.json")}};
        switcher = ProjectSwitch::AddTo(*screen.World, service.Url(), std::nullopt);
        ASSERT_TRUE(switcher);
        screen.Boot();
        accounts = screen.World->FindComponent<AccountService>(true);
        ASSERT_TRUE(Until([&] { return Root()->Stage() == "klar"; }));
        ASSERT_TRUE(screen.Tap(HomeUi::SignInNo));
        ASSERT_TRUE(screen.Tap("XXXX-XXXX-XXXX-…"));
        ASSERT_TRUE(screen.Type(OrgStandIn::Code));
        ASSERT_TRUE(screen.Tap("Logg inn"));
        ASSERT_TRUE(Until([&] { return accounts->SignedIn() && !accounts->Busy(); }));
        ASSERT_TRUE(screen.Expect(OrgStandIn::ProjectName));
        accounts->Fetch(*accounts->Project(OrgStandIn::ProjectId));
        ASSERT_TRUE(Until([&] { return !accounts->Busy() && !accounts->Fetching(OrgStandIn::ProjectId); }));
        ASSERT_TRUE(accounts->Cache().Current(OrgStandIn::ProjectId));
        ASSERT_TRUE(fs::exists(DeviceAccount::FilePath(screen.Platform)));
        ASSERT_TRUE(fs::exists(ProjectList::FilePath(screen.Platform)));
    }
    // A verdict recorded in the project and not sent (the stand-in takes none), then home again.
    void RecordUnsent() {
        ASSERT_TRUE(screen.Tap(OrgStandIn::ProjectName));
        ASSERT_TRUE(Until([&] {
            AppRoot* r = Root();
            return r && r->Work().Project()->Id == OrgStandIn::ProjectId && r->Stage() == "klar" &&
                   r->HasOpenProject();
        }));
        core::Observation o;
        o.ElementId = 1;
        o.Verdict = core::Verdict::Godkjent;
        o.Who = "Kari Nordmann";
        o.At = screen.Platform.Clock.Now();
        ASSERT_EQ(Root()->Work().Record(o).Status, RecordStatus::Saved);
        ASSERT_EQ(Root()->Work().Unsent(), 1);
        ASSERT_TRUE(screen.Back());
        ASSERT_TRUE(screen.Expect(HomeUi::SignOutNo));
    }
    // Gone from the device: the token, the list and the packages; the app at the sign-in, as the demo's
    // first persona.
    void ExpectSignedOut() {
        ASSERT_TRUE(Until([&] { return !switcher->Pending() && Root() && Home(); }));
        EXPECT_FALSE(accounts->SignedIn());
        EXPECT_FALSE(fs::exists(DeviceAccount::FilePath(screen.Platform)));
        EXPECT_FALSE(fs::exists(ProjectList::FilePath(screen.Platform)));
        EXPECT_FALSE(fs::exists(PackagesFolder()));
        EXPECT_TRUE(accounts->Projects().empty());
        EXPECT_FALSE(Root()->SignedIn().OnServiceAccount());
        EXPECT_TRUE(screen.Expect(HomeUi::SignInNo));
        EXPECT_TRUE(screen.ExpectNot(OrgStandIn::ProjectName));
        EXPECT_EQ(Chip(), "DEV · Firma");
        // Started again, the device is not signed in.
        AccountService again(screen.Platform, service.Url());
        EXPECT_FALSE(again.SignedIn());
    }
};

TEST_F(SignOutTest, WhileSignedInTheChipShowsTheAccountAndOffersNoDemoPersona) {
    ASSERT_NO_FATAL_FAILURE(SignInAndKeepThePackage());
    EXPECT_EQ(Chip(), "Kari Nordmann");
    ASSERT_TRUE(screen.TapPath("Home/RoleChip"));
    screen.Frames(2);
    EXPECT_TRUE(Root()->SignedIn().OnServiceAccount());
    EXPECT_EQ(Chip(), "Kari Nordmann");
    EXPECT_TRUE(screen.Expect(OrgStandIn::ProjectName));
}

TEST_F(SignOutTest, WithEverythingSentItSignsOutAtOnce) {
    ASSERT_NO_FATAL_FAILURE(SignInAndKeepThePackage());
    ASSERT_EQ(Root()->Work().Unsent(), 0);
    ASSERT_TRUE(screen.Tap(HomeUi::SignOutNo));
    ASSERT_NO_FATAL_FAILURE(ExpectSignedOut());
}

TEST_F(SignOutTest, WithAVerdictUnsentItAsksFirstAndKeepsTheOutboxWhenSignedOut) {
    ASSERT_NO_FATAL_FAILURE(SignInAndKeepThePackage());
    ASSERT_NO_FATAL_FAILURE(RecordUnsent());
    // Asked, the person stays: nothing changes.
    ASSERT_TRUE(screen.Tap(HomeUi::SignOutNo));
    ASSERT_TRUE(
        screen.Expect("1 kontroll er ikke sendt ennå. De blir liggende på enheten og sendes når du "
                      "logger inn igjen."));
    ASSERT_TRUE(screen.Tap(HomeUi::StaySignedInNo));
    ASSERT_TRUE(screen.ExpectNot(HomeUi::UnsentAtSignOutNo(1)));
    screen.Frames(5);
    EXPECT_TRUE(accounts->SignedIn());
    EXPECT_TRUE(fs::exists(DeviceAccount::FilePath(screen.Platform)));
    EXPECT_TRUE(accounts->Cache().Current(OrgStandIn::ProjectId));
    // Asked again, they sign out anyway: the unsent verdict stays on the device with its log line.
    ASSERT_TRUE(screen.Tap(HomeUi::SignOutNo));
    ASSERT_TRUE(screen.Tap(HomeUi::SignOutAnywayNo));
    ASSERT_NO_FATAL_FAILURE(ExpectSignedOut());
    EXPECT_EQ(OutboxEntries(), 1);
    EXPECT_EQ(Root()->Work().Unsent(), 1);
}

// A device started with the service's address alone sends with its sign-in's token; once signed out, the
// scene built again sends nothing with it.
TEST_F(SignOutTest, AStartWithTheAddressAloneSendsWithTheSignInAndNothingOnceSignedOut) {
    ASSERT_NO_FATAL_FAILURE(SignInAndKeepThePackage());
    testing::ScreenHarness later;
    later.Platform.DataFolder = screen.Data.Path();
    later.Platform.PackageFolder = TOMMERLY_ASSETS_DIR;
    const auto sync = SyncSettings::Resolve(later.Platform, service.Url(), std::nullopt);
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->Token, OrgStandIn::Token);
    ProjectSwitch* again = ProjectSwitch::AddTo(*later.World, service.Url(), sync);
    ASSERT_TRUE(again);
    later.Boot(sync);
    ASSERT_TRUE(later.World->FindComponent<OutboxSender>(true));
    // Until "klar" the launch card lies over the home screen and takes the finger.
    ASSERT_TRUE(later.RunUntil([&] {
        const AppRoot* root = later.World->FindComponent<AppRoot>(true);
        return root && root->Stage() == "klar";
    }));
    ASSERT_TRUE(later.Tap(HomeUi::SignOutNo));
    ASSERT_TRUE(
        later.RunUntil([&] { return !again->Pending() && later.World->FindComponent<HomeUi>(true); }));
    EXPECT_TRUE(later.Expect(HomeUi::SignInNo));
    EXPECT_EQ(later.World->FindComponent<OutboxSender>(true), nullptr);
}

// Signed in and outside the person's projects, the scene holds the bundled project, which is none of the
// service's: nothing is pulled for it (and no refusal logged). Inside a project its observations are pulled.
TEST_F(SignOutTest, SignedInTheSceneOutsideAProjectPullsNothingAndAnOpenProjectIsPulled) {
    ASSERT_NO_FATAL_FAILURE(SignInAndKeepThePackage());
    testing::ScreenHarness later;
    later.Platform.DataFolder = screen.Data.Path();
    later.Platform.PackageFolder = TOMMERLY_ASSETS_DIR;
    std::vector<std::string> warnings;
    engine::Subscription listening =
        later.Platform.Log.Listen([&](const std::string& m, const std::string&, engine::LogLevel level) {
            if (level >= engine::LogLevel::Warning) warnings.push_back(m);
        });
    const auto sync = SyncSettings::Resolve(later.Platform, service.Url(), std::nullopt);
    ASSERT_TRUE(sync);
    ASSERT_TRUE(ProjectSwitch::AddTo(*later.World, service.Url(), sync));
    later.Boot(sync);
    ASSERT_TRUE(later.World->FindComponent<OutboxSender>(true));
    ASSERT_TRUE(later.RunUntil([&] {
        const AppRoot* root = later.World->FindComponent<AppRoot>(true);
        return root && root->Stage() == "klar";
    }));
    ASSERT_TRUE(later.Tap(OrgStandIn::ProjectName));
    ASSERT_TRUE(later.RunUntil([&] {
        const AppRoot* root = later.World->FindComponent<AppRoot>(true);
        return root && root->HasOpenProject() && service.ProjectPulls > 0;
    }));
    EXPECT_EQ(service.OtherPulls, 0);
    for (const std::string& w : warnings)
        EXPECT_EQ(w.find("pulling"), std::string::npos) << w;
}

}  // namespace
}  // namespace tommerly::app
