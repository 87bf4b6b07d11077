// Signing in by invitation code, the person's projects on the home screen and opening one through its
// downloaded package, by finger and eye against a stand-in of the service; and the same device offline.
#include "app/screens/signin/signin_ui.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "app/account/account_service.h"
#include "app/checking/check_session.h"
#include "app/model/element_bundle.h"
#include "app/screens/home/home_ui.h"
#include "app/shell/app_root.h"
#include "app/shell/project_switch.h"
#include "app/support/model_fixture.h"
#include "app/support/org_stand_in.h"
#include "app/support/screen_harness.h"
#include "app/work/model_loader.h"
#include "engine/scene/weak_ref.h"
#include "engine/scene/world.h"

namespace tommerly::app {
namespace {

using testing::OrgStandIn;

testing::ModelFixture SmallHouse() {
    testing::ModelFixture f;
    f.Add(1, "wall", {0, 0, 0}, {4000, 2400, 200});
    f.Add(2, "wall", {0, 0, 3000}, {4000, 2400, 3200});
    return f;
}

struct SignInScreen : ::testing::Test {
    OrgStandIn service;
    testing::ScreenHarness screen;

    SignInScreen() {
        screen.Platform.PackageFolder = TOMMERLY_ASSETS_DIR;
        const testing::ModelFixture house = SmallHouse();
        const std::vector<uint8_t> glb = house.Glb();
        service.Files = {{"model.glb", std::string(glb.begin(), glb.end())},
                         {"elements.json", house.ElementsJson()}};
    }
    ~SignInScreen() override {
        if (HasFailure())
            for (const auto& l : screen.Log)
                std::cerr << l.Text << "\n";
        screen.World.reset();
    }

    // A start of the app on the harness's data folder: the service beside the scene, then the scene.
    void Start() {
        // A second start: the first one's scene and service go first (the harness keeps its world).
        if (AppRoot* old = Root()) {
            screen.World->DetachAndDestroy(&Service().Object());
            screen.World->DetachAndDestroy(&old->Object());
            screen.Step();
        }
        ASSERT_TRUE(ProjectSwitch::AddTo(*screen.World, service.Url(), std::nullopt));
        screen.Boot();
        // The home page is drawn again when the bundled model is in; a tap waits for that.
        ASSERT_TRUE(Until([&] { return Root()->Stage() == "klar"; }));
    }
    AccountService& Service() const { return *screen.World->FindComponent<AccountService>(true); }
    // Frames with a little real time between them, for the answers that come over the loopback.
    bool Until(const std::function<bool()>& done) {
        for (int i = 0; i < 3000; ++i) {
            if (done()) return true;
            screen.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    AppRoot* Root() const { return screen.World->FindComponent<AppRoot>(true); }
    bool OnProject() const {
        AppRoot* root = Root();
        return root && root->Work().Project()->Id == OrgStandIn::ProjectId && root->Stage() == "klar" &&
               root->HasOpenProject();
    }
};

TEST_F(SignInScreen, SignsInOnceListsTheProjectsAndOpensOneFromItsCheckedPackage) {
    Start();
    ASSERT_TRUE(screen.Tap(HomeUi::SignInNo));
    ASSERT_TRUE(screen.Expect(SignInUi::TitleNo));
    // An empty field is answered on the device; a wrong code by the service's sentence.
    ASSERT_TRUE(screen.Tap("Logg inn"));
    EXPECT_TRUE(screen.Expect(SignInUi::EmptyNo));
    ASSERT_TRUE(screen.Tap("XXXX-XXXX-XXXX-…"));
    ASSERT_TRUE(screen.Type("aaaa-bbbb"));
    ASSERT_TRUE(screen.Tap("Logg inn"));
    ASSERT_TRUE(Until([&] { return !Service().SigningIn(); }));
    EXPECT_TRUE(screen.Expect("Ukjent invitasjonskode."));
    ASSERT_TRUE(screen.Tap("aaaa-bbbb"));
    ASSERT_TRUE(screen.Clear());
    ASSERT_TRUE(screen.Type("7k2m qx9t 4hbr 8wce n3pa vd"));
    ASSERT_TRUE(screen.Tap("Logg inn"));
    ASSERT_TRUE(Until([&] { return Service().SignedIn() && !Service().Busy(); }));

    // The sheet has closed on the person's own home: their project, no sign-in button any more.
    EXPECT_TRUE(screen.Expect(OrgStandIn::ProjectName));
    EXPECT_TRUE(screen.ExpectNot(HomeUi::SignInNo));
    EXPECT_TRUE(Root()->SignedIn().OnServiceAccount());

    ASSERT_TRUE(screen.Tap(OrgStandIn::ProjectName));
    ASSERT_TRUE(Until([&] { return OnProject(); }));
    // The scene works on the project from its kept package and records under its model version.
    const auto kept = Service().Cache().Current(OrgStandIn::ProjectId);
    ASSERT_TRUE(kept);
    EXPECT_EQ(Root()->Loader().Folder, kept->FolderPath);
    EXPECT_EQ(screen.World->FindComponent<CheckSession>(true)->ModelVersion, "1");
    EXPECT_EQ(Root()->Bundle()->Index()->All().size(), 2u);
    EXPECT_EQ(service.FileRequests, 2);
    // Its package has no price list, and the bundled project's is not its.
    EXPECT_EQ(Root()->Work().Prices(), nullptr);
}

// With the service stopped, a signed-in device still lists its projects (saying the list is the kept
// one) and opens the package it downloaded, without asking for a file again.
TEST_F(SignInScreen, OfflineTheKeptListAndPackageOpen) {
    Start();
    ASSERT_TRUE(screen.Tap(HomeUi::SignInNo));
    ASSERT_TRUE(screen.Tap("XXXX-XXXX-XXXX-…"));
    ASSERT_TRUE(screen.Type(OrgStandIn::Code));
    ASSERT_TRUE(screen.Tap("Logg inn"));
    ASSERT_TRUE(Until([&] { return Service().SignedIn() && !Service().Busy(); }));
    ASSERT_TRUE(screen.Tap(OrgStandIn::ProjectName));
    ASSERT_TRUE(Until([&] { return OnProject(); }));
    const int asked = service.FileRequests;

    service.Stop();
    Start();
    ASSERT_TRUE(Until([&] { return !Service().Busy(); }));
    EXPECT_TRUE(screen.Expect(HomeUi::OfflineNo));
    ASSERT_TRUE(screen.Tap(OrgStandIn::ProjectName));
    ASSERT_TRUE(Until([&] { return OnProject(); }));
    EXPECT_EQ(service.FileRequests, asked);
}

// A newer published version is offered when the project is tapped, and taken only when chosen; inside the
// project a newer one is said, never switched to, so a check under way goes on with its version.
TEST_F(SignInScreen, ANewerVersionIsOfferedNeverSwitchedTo) {
    Start();
    ASSERT_TRUE(screen.Tap(HomeUi::SignInNo));
    ASSERT_TRUE(screen.Tap("XXXX-XXXX-XXXX-…"));
    ASSERT_TRUE(screen.Type(OrgStandIn::Code));
    ASSERT_TRUE(screen.Tap("Logg inn"));
    ASSERT_TRUE(Until([&] { return Service().SignedIn() && !Service().Busy(); }));
    ASSERT_TRUE(screen.Tap(OrgStandIn::ProjectName));
    ASSERT_TRUE(Until([&] { return OnProject(); }));
    auto* check = screen.World->FindComponent<CheckSession>(true);
    const int asked = service.FileRequests;

    // Version 2 comes out while the worker is inside version 1.
    testing::ModelFixture moved = SmallHouse();
    moved.Add(3, "wall", {0, 0, 6000}, {4000, 2400, 6200});
    const std::vector<uint8_t> glb = moved.Glb();
    service.Files = {{"model.glb", std::string(glb.begin(), glb.end())},
                     {"elements.json", moved.ElementsJson()}};
    service.Version = "2";
    Service().Refresh();
    ASSERT_TRUE(Until([&] { return !Service().Busy(); }));
    screen.Frames(2);
    EXPECT_EQ(screen.World->FindComponent<CheckSession>(true), check);
    EXPECT_EQ(check->ModelVersion, "1");
    EXPECT_TRUE(screen.Expect("Ny modellversjon 2 er publisert"));
    EXPECT_EQ(service.FileRequests, asked);

    // From the list: the choice, first keeping version 1, then taking version 2.
    ASSERT_TRUE(screen.Back());
    ASSERT_TRUE(Until([&] { return screen.World->FindComponent<HomeUi>(true)->IsOpen(); }));
    ASSERT_TRUE(screen.Tap(OrgStandIn::ProjectName));
    EXPECT_TRUE(screen.Expect(ProjectSwitch::NewVersionNo("2", "1")));
    engine::WeakRef<AppRoot> before(Root());
    ASSERT_TRUE(screen.Tap("Åpne 1"));
    ASSERT_TRUE(Until([&] { return !before && OnProject() && Root()->Bundle()->Index(); }));
    EXPECT_EQ(screen.World->FindComponent<CheckSession>(true)->ModelVersion, "1");
    EXPECT_EQ(Root()->Bundle()->Index()->All().size(), 2u);
    EXPECT_EQ(service.FileRequests, asked);

    ASSERT_TRUE(screen.Back());
    ASSERT_TRUE(Until([&] { return screen.World->FindComponent<HomeUi>(true)->IsOpen(); }));
    ASSERT_TRUE(screen.Tap(OrgStandIn::ProjectName));
    ASSERT_TRUE(screen.Tap("Last ned 2"));
    ASSERT_TRUE(Until([&] {
        return OnProject() && screen.World->FindComponent<CheckSession>(true)->ModelVersion == "2" &&
               Root()->Bundle()->Index();
    }));
    EXPECT_EQ(Root()->Bundle()->Index()->All().size(), 3u);
    EXPECT_EQ(Service().Cache().Current(OrgStandIn::ProjectId)->Version, "2");
}

}  // namespace
}  // namespace tommerly::app
