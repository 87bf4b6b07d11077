// The placement bar on the simulated site, driven as a person drives it: the phone aimed at points of the
// real house's ground, the bar's buttons tapped, and what the screen says read from the canvas. What is
// checked is what a person acts on: a point too far off to have been made out asks them to walk closer
// instead of being guessed, the distance the bar shows is the one a refusal then names, and a refusal says
// whether the second point is too close to the first or too far from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "app/desktop/site_marks.h"
#include "app/placement/placement_controller.h"
#include "app/placement/placement_flow.h"
#include "app/screens/check/screen_driver.h"
#include "app/shell/scene_bootstrap.h"
#include "app/support/app_harness.h"
#include "engine/ar/simulated_ar_device.h"
#include "engine/ui/text.h"

namespace tommerly::app {
namespace {

using Step = PlacementFlow::Step;

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class PlacementBarOnSite : public ::testing::Test {
  protected:
    PlacementBarOnSite() : device(h.Platform, 77), screen(*h.World, h.Platform) {
        h.Platform.PackageFolder = TOMMERLY_ASSETS_DIR;
        h.Platform.Ar = &device;
        device.Errors = engine::SimulatedArDevice::SensorErrors::Perfect();
        device.Holder().AimSigmaDeg = 0;
        const engine::Pose pose{{2, 0, 5}, glm::angleAxis(glm::radians(-20.0f), glm::vec3(0, 1, 0))};
        std::string error;
        house = device.Site().AddModel(ReadFile(std::string(TOMMERLY_ASSETS_DIR) + "/model.glb"), pose, 0.1f,
                                       true, error);
        EXPECT_EQ(house, 0) << error;
        device.HoldState(engine::ArSessionState::Ready);
        h.Boot();
        SceneBootstrap::StartInAr(*h.World);
        flow = h.World->FindComponent<PlacementFlow>(true);
        placement = h.World->FindComponent<PlacementController>(true);
    }
    ~PlacementBarOnSite() override { h.World.reset(); }

    glm::vec3 OnSite(glm::vec3 modelMetres) const {
        return device.Site().ModelPointToSite(house, modelMetres);
    }
    // The corner of the house as built nearest to a model point, at the foot of the outer faces.
    glm::vec3 VisibleCorner(glm::vec3 meant) const {
        const auto f = device.Site().GroundFootprint(house, 0.01f);
        EXPECT_TRUE(f);
        glm::vec3 best(0);
        float nearest = std::numeric_limits<float>::infinity();
        for (float x : {f->Min.x, f->Max.x})
            for (float z : {f->Min.y, f->Max.y})
                if (const float d = glm::length(glm::vec2(x - meant.x, z - meant.z)); d < nearest) {
                    nearest = d;
                    best = {x, 0, z};
                }
        return best;
    }
    // `m` metres out from a footprint corner, along the diagonal through it (model metres).
    glm::vec3 Out(glm::vec3 corner, float m) const {
        glm::vec3 out = corner - placement->FootprintCentreLocal;
        out.y = 0;
        return corner + glm::normalize(out) * m;
    }
    void WalkTo(glm::vec3 modelMetres) {
        device.Holder().WalkTo(OnSite(modelMetres));
        ASSERT_TRUE(h.RunUntil([&] { return !device.Holder().Walking(); }));
    }
    // Looks round the ground at the feet for a moment, as a person does while the phone finds it, then aims.
    void LookRoundAndAim(glm::vec3 modelMetres) {
        const glm::vec3 feet = device.Holder().Feet();
        for (int k = 0; k < 12; ++k) {
            const float a = glm::radians(30.0f * static_cast<float>(k));
            device.Holder().LookAt(feet + glm::vec3(std::sin(a), 0, std::cos(a)) * 2.5f);
            h.Frames(4);
        }
        device.Holder().AimAt(OnSite(modelMetres), device.Random());
        h.Frames(10);
    }
    // The number in front of " m fra første punkt" on the bar; empty when the bar shows none.
    std::string BarMetres() const {
        const engine::Text* t = screen.TextContaining(" m fra første punkt");
        if (!t) return {};
        return t->Content.substr(0, t->Content.find(" m fra første punkt"));
    }
    // At the first corner: the point set on the ground at the corner itself.
    void SetFirstCorner() {
        ASSERT_TRUE(h.RunUntil([&] { return flow->Current() == Step::FirstCorner; }));
        device.ReleaseState();
        a = VisibleCorner(flow->ModelPointA());
        b = VisibleCorner(flow->ModelPointB());
        device.Holder().StandAt(OnSite(Out(a, 1.5f)));
        device.Holder().Face(0, 40);
        ASSERT_TRUE(h.RunUntil([&] { return !device.Planes().empty(); }, 300));
        LookRoundAndAim(a);
        ASSERT_TRUE(screen.Tap("Sikt punkt")) << screen.Screen();
        ASSERT_FALSE(flow->LastPointWasGuessed());
        ASSERT_TRUE(screen.Tap("Sett ankerpunkt")) << screen.Screen();
        ASSERT_EQ(flow->Current(), Step::SecondCorner);
    }

    testing::AppHarness h;
    engine::SimulatedArDevice device;
    testing::ScreenDriver screen;
    int house = -1;
    PlacementFlow* flow = nullptr;
    PlacementController* placement = nullptr;
    glm::vec3 a{0}, b{0};
};

TEST_F(PlacementBarOnSite, ACornerBeyondTheFoundGroundAsksToWalkCloserThenHitsTheGrownPlane) {
    SetFirstCorner();
    // From the first corner, the next corner along the south wall: ground 10 m off, well past what the
    // phone has made out from here. It is not guessed a few metres ahead; the person is told to walk.
    const glm::vec3 along{b.x, 0, a.z};
    const glm::vec3 target = Out(along, 0.5f);
    device.Holder().AimAt(OnSite(target), device.Random());
    h.Frames(10);
    ASSERT_TRUE(screen.Tap("Sikt punkt"));
    EXPECT_TRUE(screen.TextContaining("Siktet treffer bakken")) << screen.Screen();
    EXPECT_TRUE(screen.TextContaining("Gå nærmere punktet")) << screen.Screen();
    EXPECT_FALSE(screen.TextContaining("GJETTET")) << screen.Screen();
    EXPECT_FALSE(flow->Pending());
    EXPECT_TRUE(screen.Button("Sikt punkt"));

    // Walked to within a few metres, looking about: the found ground has grown over the point, which is now
    // hit on the plane, and the bar and the hint give one distance.
    WalkTo(Out(along, 3.5f));
    LookRoundAndAim(target);
    const std::string before = BarMetres();
    ASSERT_FALSE(before.empty()) << screen.Screen();
    ASSERT_TRUE(screen.Tap("Sikt punkt"));
    ASSERT_TRUE(flow->Pending());
    EXPECT_FALSE(flow->LastPointWasGuessed());
    EXPECT_LT(glm::length(*flow->Pending() - device.SiteToSessionPoint(OnSite(target))), 0.02f);
    EXPECT_TRUE(screen.TextContaining("Punktet står " + before + " m fra det første")) << screen.Screen();
    EXPECT_EQ(BarMetres(), before);
}

TEST_F(PlacementBarOnSite, TheBarShowsTheDistanceARefusalNamesAndARefusalSaysWhichWayToGo) {
    SetFirstCorner();
    // Standing 1.5 m out, aiming at the ground just outside the corner: the bar shows the aimed point's
    // distance from the first, not the phone's, and the refusal names the same figure.
    LookRoundAndAim(Out(a, 0.7f));
    const std::string close = BarMetres();
    ASSERT_FALSE(close.empty()) << screen.Screen();
    ASSERT_TRUE(screen.Tap("Sikt punkt"));
    ASSERT_TRUE(screen.Tap("Sett ankerpunkt"));
    EXPECT_TRUE(screen.TextContaining("Bare " + close + " m mellom punktene")) << screen.Screen();
    EXPECT_EQ(BarMetres(), close);
    ASSERT_EQ(flow->Current(), Step::SecondCorner);

    // Set at the wrong corner (the next one along a wall) or past the right one: the refusal says which.
    const struct {
        const char* where;
        glm::vec3 stand, aim;
        const char* says;
    } wrong[] = {
        {"the neighbouring corner", Out({b.x, 0, a.z}, 2.5f), Out({b.x, 0, a.z}, 0.3f),
         "m for nær det første ("},
        {"past the diagonal corner", Out(b, 5), Out(b, 2.5f), "m for langt fra det første ("},
    };
    for (const auto& w : wrong) {
        WalkTo(w.stand);
        LookRoundAndAim(w.aim);
        const std::string shown = BarMetres();
        ASSERT_TRUE(screen.Tap("Sikt punkt")) << w.where;
        ASSERT_FALSE(flow->LastPointWasGuessed()) << w.where;
        ASSERT_TRUE(screen.Tap("Sett ankerpunkt")) << w.where;
        EXPECT_EQ(flow->Current(), Step::SecondCorner) << w.where;
        EXPECT_TRUE(screen.TextContaining("Punktene stemmer ikke overens")) << w.where << "\n"
                                                                            << screen.Screen();
        EXPECT_TRUE(screen.TextContaining(w.says)) << w.where << "\n" << screen.Screen();
        EXPECT_TRUE(screen.TextContaining("(" + shown + " m mot ")) << w.where << ", bar " << shown << "\n"
                                                                    << screen.Screen();
    }

    // At the right corner it places.
    WalkTo(Out(b, 1.5f));
    LookRoundAndAim(b);
    ASSERT_TRUE(screen.Tap("Sikt punkt"));
    ASSERT_TRUE(screen.Tap("Sett ankerpunkt"));
    EXPECT_EQ(flow->Current(), Step::Placed) << screen.Screen();
    EXPECT_TRUE(screen.TextContaining("Modellen er festet")) << screen.Screen();

    // What the site pane is given: the two points set, and the placed footprint, whose corners stand on the
    // real house's corners.
    const engine::SitePane::Marks marks = SiteMarks::Of(*h.World);
    ASSERT_EQ(marks.Points.size(), 2u);
    EXPECT_LT(glm::length(device.SessionToSitePoint(marks.Points[0]) - OnSite(a)), 0.02f);
    EXPECT_LT(glm::length(device.SessionToSitePoint(marks.Points[1]) - OnSite(b)), 0.02f);
    EXPECT_FALSE(marks.Picked);
    ASSERT_EQ(marks.Outline.size(), 4u);
    for (glm::vec3 corner : marks.Outline) {
        float nearest = std::numeric_limits<float>::infinity();
        for (glm::vec3 real : {a, b, glm::vec3(a.x, 0, b.z), glm::vec3(b.x, 0, a.z)})
            nearest = std::min(nearest, glm::length(device.SessionToSitePoint(corner) - OnSite(real)));
        EXPECT_LT(nearest, 0.03f) << corner.x << ", " << corner.z;
    }
}

}  // namespace
}  // namespace tommerly::app
