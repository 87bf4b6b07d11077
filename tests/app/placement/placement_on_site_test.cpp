// The whole road on the simulated site: boot, load the bundled house, place it by two corners with the
// simulated phone, check that the placement is as good as the controller says, then pick a wall and record a
// verdict under the write rule.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "app/checking/check_session.h"
#include "app/model/element_bundle.h"
#include "app/model/element_picker.h"
#include "app/placement/placement_controller.h"
#include "app/placement/placement_flow.h"
#include "app/shell/app_root.h"
#include "app/support/app_harness.h"
#include "engine/ar/simulated_ar_device.h"
#include "engine/scene/game_object.h"

namespace tommerly::app {
namespace {

using Step = PlacementFlow::Step;

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class PlacementOnSite : public ::testing::Test {
  protected:
    PlacementOnSite() : device(h.Platform, 20240506) {
        h.Platform.PackageFolder = TOMMERLY_ASSETS_DIR;
        h.Platform.Ar = &device;
        // The as-built house: the bundled model standing where the app does not know, a few parts built off.
        const engine::Pose pose{{6.5f, 0, -3.2f}, glm::angleAxis(glm::radians(37.0f), glm::vec3(0, 1, 0))};
        std::string error;
        house = device.Site().AddModel(ReadFile(std::string(TOMMERLY_ASSETS_DIR) + "/model.glb"), pose, 0.1f,
                                       true, error);
        EXPECT_EQ(house, 0) << error;
        EXPECT_TRUE(device.Site().DisplaceNode(house, "Vegg_12_Vindu_1", {0.006f, 0, 0}));
        EXPECT_TRUE(device.Site().DisplaceNode(house, "Vegg_17_Innervegg", {0, 0, 0.014f}));
        EXPECT_TRUE(device.Site().DisplaceNode(house, "Vegg_11_Dør_1", {0, 0.02f, 0}));
        // The phone waits until the app has loaded, so that a seed gives the same run however long the
        // model takes to parse.
        device.HoldState(engine::ArSessionState::Ready);
        app = &h.Boot();
        flow = h.World->FindComponent<PlacementFlow>();
        placement = h.World->FindComponent<PlacementController>();
        check = h.World->FindComponent<CheckSession>();
        check->Recorded.Add([this](const core::ObservationPtr& o) { recorded.push_back(o); });
    }
    ~PlacementOnSite() override { h.World.reset(); }

    glm::vec3 OnSite(glm::vec3 modelMetres) const {
        return device.Site().ModelPointToSite(house, modelMetres);
    }
    // Where the AR session has that point of the as-built house right now.
    glm::vec3 AsBuilt(glm::vec3 modelMetres) const { return device.SiteToSessionPoint(OnSite(modelMetres)); }
    // Where the app has put that model point.
    glm::vec3 Placed(glm::vec3 modelMetres) const {
        return app->ModelRoot()->GetTransform().TransformPoint(modelMetres /
                                                               ElementBundle::FileUnitsToMetres);
    }
    // The corner of the house that a person sees nearest to a model point: where the outer faces of its walls
    // meet the ground as it was built, in model metres. What the app chose does not move it.
    glm::vec3 VisibleCorner(glm::vec3 meant) const {
        const auto f = device.Site().GroundFootprint(house, 0.01f);
        EXPECT_TRUE(f);
        if (!f) return meant;
        glm::vec3 best(0);
        float nearest = std::numeric_limits<float>::infinity();
        for (float x : {f->Min.x, f->Max.x}) {
            for (float z : {f->Min.y, f->Max.y}) {
                const float d = glm::length(glm::vec2(x - meant.x, z - meant.z));
                if (d < nearest) {
                    nearest = d;
                    best = {x, 0, z};
                }
            }
        }
        return best;
    }
    // 1.2 m out from a footprint corner, along the diagonal.
    glm::vec3 Outside(glm::vec3 corner) const {
        glm::vec3 out = corner - placement->FootprintCentreLocal;
        out.y = 0;
        return corner + glm::normalize(out) * 1.2f;
    }
    void WalkTo(glm::vec3 modelMetres) {
        device.Holder().LookAt(OnSite(placement->FootprintCentreLocal));
        device.Holder().WalkTo(OnSite(modelMetres));
        for (int i = 0; i < 3000 && device.Holder().Walking(); ++i)
            h.Frames(1);
    }
    // At a corner a person looks along both walls at the ground for a moment, then aims at the corner and
    // sets it.
    void AimAndSet(glm::vec3 corner) {
        const glm::vec3 c = placement->FootprintCentreLocal;
        const glm::vec3 alongX(c.x > corner.x ? 2.0f : -2.0f, 0, 0),
            alongZ(0, 0, c.z > corner.z ? 2.0f : -2.0f);
        for (int k = 0; k <= 20; ++k) {
            const float t = static_cast<float>(k) / 20;
            device.Holder().LookAt(OnSite(corner + alongX * (1 - t) + alongZ * t));
            h.Frames(3);
        }
        device.Holder().AimAt(OnSite(corner), device.Random());
        h.Frames(30);
        flow->MarkCorner();
        ASSERT_TRUE(flow->Pending());
        EXPECT_FALSE(flow->LastPointWasGuessed());
        flow->MarkCorner();
    }

    testing::AppHarness h;
    engine::SimulatedArDevice device;
    int house = -1;
    AppRoot* app = nullptr;
    PlacementFlow* flow = nullptr;
    PlacementController* placement = nullptr;
    CheckSession* check = nullptr;
    std::vector<core::ObservationPtr> recorded;
};

TEST_F(PlacementOnSite, TwoCornersPlaceTheHouseWithinTheErrorTheControllerPredicts) {
    ASSERT_TRUE(h.RunUntil([&] { return flow->Current() == Step::FirstCorner; }));
    device.ReleaseState();
    EXPECT_EQ(check->CurrentUser, app->Who()->Konto()->Navn);  // persona 0, signed in at start
    // The person goes to the real corners the app means, whatever points it chose for them.
    const glm::vec3 a = VisibleCorner(flow->ModelPointA()), b = VisibleCorner(flow->ModelPointB());
    ASSERT_GT(glm::length(a - b), 12);
    device.Holder().StandAt(OnSite(Outside(a)));
    device.Holder().Face(0, 40);
    ASSERT_TRUE(h.RunUntil([&] { return !device.Planes().empty(); }, 300));

    AimAndSet(a);
    ASSERT_EQ(flow->Current(), Step::SecondCorner);
    // Round the house to the diagonally opposite corner.
    WalkTo(Outside({b.x, 0, a.z}));
    WalkTo(Outside(b));
    EXPECT_GT(flow->MetresFromFirst(), 12);
    std::vector<std::string> warnings;
    const engine::Subscription listening =
        placement->Warned.Subscribe([&](const std::string& w) { warnings.push_back(w); });
    AimAndSet(b);
    ASSERT_EQ(flow->Current(), Step::Placed);
    EXPECT_TRUE(app->ModelRoot()->ActiveInHierarchy());
    // Standing at the corner just set, the person has walked away from nothing.
    h.Frames(30);
    EXPECT_EQ(warnings, std::vector<std::string>{});

    // Every corner of the building, at the foot and at the eaves.
    for (float y : {0.0f, 5.222f}) {
        for (glm::vec3 c : {a, b, glm::vec3(a.x, 0, b.z), glm::vec3(b.x, 0, a.z)}) {
            c.y = y;
            const float errorMm = 1000 * glm::length(Placed(c) - AsBuilt(c));
            const float predictedMm = placement->ConfidenceMmAt(Placed(c));
            EXPECT_LE(errorMm, predictedMm) << "corner " << c.x << ", " << c.y << ", " << c.z;
            EXPECT_GT(errorMm, 0.1f);  // a real phone is never exact
        }
    }

    // Aiming from 3 m out at a plain stretch of the south wall (Vegg_14, between its door and its window,
    // with no opening behind it either: the picker prefers an opening anywhere along the ray).
    const glm::vec3 onWall = ElementBundle::FileMmToMetres(7800, 1250, 0);
    device.Holder().StandAt(OnSite(onWall + glm::vec3(0, 0, -3)));
    device.Holder().LookAt(OnSite(onWall));
    // The view turns with the next camera picture (30 a second, the app runs at 60), so the first frame that
    // aims at the wall is the first or the second; the sixth aiming frame selects it.
    int frames = 0;
    while (frames < 20 && (!check->Current() || check->Current()->Name != "Vegg_14_Yttervegg")) {
        h.Frames(1);
        ++frames;
    }
    ASSERT_TRUE(check->Current());
    EXPECT_EQ(check->Current()->Name, "Vegg_14_Yttervegg");
    EXPECT_GE(frames, 6);
    EXPECT_LE(frames, 7);
    EXPECT_GT(check->ConfidenceMm(), 0);

    // A project member records "Godkjent"; a worker with no open project is refused.
    app->SetPersona(3);
    ASSERT_FALSE(app->EnterHouse(app->Dev().Linbakken, nullptr));
    EXPECT_EQ(check->CurrentUser, "Demo Arbeider");
    const size_t before = app->ObservationLog().Entries().size();
    check->Record(core::Verdict::Godkjent, 5000, std::nullopt);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(app->ObservationLog().Entries().size(), before + 1);
    EXPECT_EQ(recorded[0]->ElementId, check->Current()->Id);
    EXPECT_EQ(recorded[0]->Who, "Demo Arbeider");

    app->LeaveHouse();
    check->Record(core::Verdict::Godkjent, 5000, std::nullopt);
    EXPECT_EQ(recorded.size(), 1u);
    EXPECT_EQ(app->ObservationLog().Entries().size(), before + 1);
    EXPECT_TRUE(h.Logged("[Tommerly] refused a write: not on a project", engine::LogLevel::Warning));
}

}  // namespace
}  // namespace tommerly::app
