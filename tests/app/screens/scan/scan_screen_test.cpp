// The scan screen on the real scene: the bundled house on the simulated site, the phone's depth, the person
// walking round the house's foot, and the screen read back as a person reads it.
#include "app/screens/scan/scan_ui.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/placement/placement_controller.h"
#include "app/placement/placement_flow.h"
#include "app/placement/scan_flow.h"
#include "app/screens/scan/scan_panel_text.h"
#include "app/shell/app_root.h"
#include "app/support/screen_harness.h"
#include "engine/ar/simulated_ar_device.h"

namespace tommerly::app {
namespace {

using Step = PlacementFlow::Step;

std::vector<uint8_t> ReadPackage(const std::string& name) {
    std::FILE* f = std::fopen((std::string(TOMMERLY_ASSETS_DIR) + "/" + name).c_str(), "rb");
    std::vector<uint8_t> out;
    if (!f) return out;
    for (int c; (c = std::fgetc(f)) != EOF;)
        out.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return out;
}

class ScanScreen : public ::testing::Test {
  protected:
    ScanScreen() : device(screen.Platform, 5) { screen.Platform.Ar = &device; }
    ~ScanScreen() override { screen.World.reset(); }

    void SetUp() override {
        screen.Platform.PackageFolder = TOMMERLY_ASSETS_DIR;
        std::string error;
        const engine::Pose pose{{2, 0, -1}, glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0))};
        ASSERT_EQ(device.Site().AddModel(ReadPackage("model.glb"), pose, 0.1f, true, error), 0) << error;
        device.HoldState(engine::ArSessionState::Ready);
        app = &screen.Boot();
        flow = screen.World->FindComponent<PlacementFlow>(true);
        placement = screen.World->FindComponent<PlacementController>(true);
        scan = screen.World->FindComponent<ScanFlow>(true);
        ui = screen.World->FindComponent<ScanUi>(true);
        ASSERT_TRUE(screen.RunUntil([&] { return app->Stage() == "klar"; }));
        device.ReleaseState();
        device.Holder().StandAt(Site({1.1f, 0, -1.1f}));
        ASSERT_TRUE(
            screen.RunUntil([&] { return device.State() == engine::ArSessionState::SessionTracking; }));
    }
    glm::vec3 Site(glm::vec3 model) const { return device.Site().ModelPointToSite(0, model); }
    void OpenScanFromThePrompt() {
        ASSERT_TRUE(screen.Tap("Linbakken 15"));
        ASSERT_TRUE(screen.Tap("Åpne i AR"));
        ASSERT_TRUE(screen.Expect("ANBEFALT"));
        ASSERT_TRUE(screen.Tap("Skann omgivelsene"));
    }
    // Round the house a metre out, looking at the foot of the walls a little ahead, until the scan has
    // found it (or one round is done).
    void WalkRound() {
        const std::vector<glm::vec2> corners{{0, 0}, {-10, 0}, {-10, 8}, {0, 8}, {0, 0}};
        const std::vector<glm::vec2> out{
            {1.1f, -1.1f}, {-1.1f, -1.1f}, {-1.1f, 1.1f}, {1.1f, 1.1f}, {1.1f, -1.1f}};
        for (size_t leg = 0; leg < 4 && scan->Current() == ScanFlow::State::Scanning; ++leg) {
            const glm::vec2 a = corners[leg], b = corners[leg + 1];
            const glm::vec2 to = b + out[leg + 1];
            device.Holder().WalkTo(Site({to.x, 0, to.y}), 0.8f);
            screen.RunUntil(
                [&] {
                    const glm::vec3 feet =
                        device.Site().Model(0).OnSite.Inverse().Apply(device.Holder().Feet());
                    const glm::vec2 dir = glm::normalize(b - a);
                    const float along = std::clamp(glm::dot(glm::vec2(feet.x, feet.z) - a, dir) + 1.2f, 0.0f,
                                                   glm::length(b - a));
                    const glm::vec2 look = a + dir * along;
                    device.Holder().LookAt(Site({look.x, 0.05f, look.y}));
                    return !device.Holder().Walking() || scan->Current() != ScanFlow::State::Scanning;
                },
                6000);
        }
    }

    testing::ScreenHarness screen;
    engine::SimulatedArDevice device;
    AppRoot* app = nullptr;
    PlacementFlow* flow = nullptr;
    PlacementController* placement = nullptr;
    ScanFlow* scan = nullptr;
    ScanUi* ui = nullptr;
};

TEST_F(ScanScreen, APhoneWithoutDepthSaysSoAndOffersTwoPoints) {
    device.DepthAvailable = false;
    OpenScanFromThePrompt();
    EXPECT_TRUE(screen.Expect("Telefonen gir ikke dybde"));
    ASSERT_TRUE(screen.Tap(ScanPanelText::TwoPoints));
    EXPECT_TRUE(screen.ExpectNot("Telefonen gir ikke dybde"));
    EXPECT_EQ(flow->Current(), Step::FirstCorner);
    EXPECT_TRUE(screen.Expect("Sikt punkt"));
    // The placement bar offers the scan again; the back key closes it.
    ASSERT_TRUE(screen.Tap("Skann bunnsvill eller fundament"));
    EXPECT_TRUE(screen.Expect("Telefonen gir ikke dybde"));
    // Over the scan the hint says what to aim at, not the two points' first step; back out, it does again.
    EXPECT_TRUE(screen.Expect("Sikt på bunnsvillen og la appen finne plasseringen selv."));
    EXPECT_TRUE(screen.ExpectNot("Velg første ankerpunkt"));
    ASSERT_TRUE(screen.Back());
    EXPECT_FALSE(ui->IsOpen());
    EXPECT_TRUE(screen.Expect("Skann bunnsvill eller fundament"));
    EXPECT_TRUE(screen.Expect("Velg første ankerpunkt"));
}

TEST_F(ScanScreen, AScanRoundTheHouseFindsItAndAcceptingPlacesItThroughTheController) {
    OpenScanFromThePrompt();
    ASSERT_TRUE(screen.Expect("Skann bunnsvill eller fundament"));
    EXPECT_TRUE(screen.Expect("av omrisset"));
    EXPECT_TRUE(screen.Expect(ScanPanelText::TwoPoints));
    WalkRound();
    ASSERT_EQ(scan->Current(), ScanFlow::State::Found)
        << (scan->Last() ? scan->Last()->TextNo : std::string("no fit tried"));
    EXPECT_TRUE(screen.Expect("Fant huset — ±"));
    ASSERT_TRUE(screen.Tap(ScanPanelText::Accept));
    EXPECT_TRUE(screen.Expect("Modellen er plassert fra skannet"));
    EXPECT_FALSE(ui->IsOpen());
    EXPECT_EQ(flow->Current(), Step::Placed);
    ASSERT_TRUE(placement->CurrentScan());
    const core::ScanFit fit = *placement->CurrentScan();

    // The house stands where it is (how often the estimate holds is the accuracy tool's to say), and the
    // estimate the controller gives at a corner is the fit's there, plus a millimetre a metre from where the
    // person scanned from.
    for (glm::vec3 corner :
         {glm::vec3(0, 0, 0), glm::vec3(-10, 0, 0), glm::vec3(-10, 0, 8), glm::vec3(0, 0, 8)}) {
        const core::P3 m(corner.x, corner.y, corner.z);
        const core::P3 placed = fit.Pose.Apply(m);
        const glm::vec3 at(placed.X(), placed.Y(), placed.Z());
        EXPECT_LT(glm::length(at - device.SiteToSessionPoint(Site(corner))), 0.05f)
            << corner.x << ", " << corner.z;
        const float said = placement->ConfidenceMmAt(at);
        EXPECT_GE(said, 1000 * fit.ErrorMAt(m) - 0.5f) << corner.x << ", " << corner.z;
        EXPECT_LT(said, 1000 * fit.ErrorMAt(m) + 12) << corner.x << ", " << corner.z;
    }
    // The nudges still move the placed model, and the anchor with it.
    const glm::vec3 before = placement->AnchorPosition();
    placement->Nudge({1, 0, 0}, 10);
    EXPECT_NEAR(glm::length(placement->AnchorPosition() - before), 10.0f / 1000, 1e-4f);
    placement->ResetNudge();
    // Walking far from everywhere the scan was made from warns.
    std::string warned;
    const engine::Subscription s = placement->Warned.Subscribe([&](const std::string& w) { warned = w; });
    device.Holder().StandAt(Site({-5, 0, 25}));
    EXPECT_TRUE(screen.RunUntil([&] { return warned.starts_with("Du har gått"); }, 300)) << warned;
}

}  // namespace
}  // namespace tommerly::app
