#include "app/placement/placement_flow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/element_bundle.h"
#include "app/placement/placement_controller.h"
#include "app/shell/app_root.h"
#include "app/support/app_harness.h"
#include "app/support/model_fixture.h"
#include "app/work/model_loader.h"
#include "engine/ar/simulated_ar_device.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"

namespace tommerly::app {
namespace {

using Step = PlacementFlow::Step;

// Four walls 200 mm thick whose outer faces stand on x = 0 and 10000 mm and z = 0 and 8000 mm, on height 0,
// and a window in the first.
testing::ModelFixture FourWalls() {
    testing::ModelFixture f;
    f.Add(1, "wall", {0, 0, 0}, {10000, 2400, 200});
    f.Add(2, "wall", {0, 0, 7800}, {10000, 2400, 8000});
    f.Add(3, "wall", {0, 0, 200}, {200, 2400, 7800});
    f.Add(4, "wall", {9800, 0, 200}, {10000, 2400, 7800});
    f.Add(5, "opening", {2000, 900, 0}, {3190, 2090, 200});
    return f;
}

// A wall record with its bounds (centre between them), or with a centre alone when `hi` is empty.
std::shared_ptr<core::Element> Wall(int id, std::vector<double> lo, std::vector<double> hi) {
    auto e = std::make_shared<core::Element>();
    e->Id = id;
    e->Kind = "wall";
    if (hi.empty()) {
        e->CentreMm = std::move(lo);
    } else {
        e->CentreMm = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
        e->MinMm = std::move(lo);
        e->MaxMm = std::move(hi);
    }
    return e;
}

TEST(PlacementFlowCorners, TheOuterCornersOfTheWallsAtFloorLevel) {
    // Walls 252 mm thick with an inner wall across: the corners are where the outer faces meet (not where
    // the centre lines cross, 126 mm inside), in model metres with x mirrored.
    const std::vector<core::ElementPtr> house{
        Wall(1, {0, 0, 0}, {10000, 2500, 252}), Wall(2, {0, 0, 7748}, {10000, 2500, 8000}),
        Wall(3, {0, 0, 252}, {252, 2500, 7748}), Wall(4, {9748, 0, 252}, {10000, 2500, 7748}),
        Wall(5, {252, 0, 3951}, {9748, 2500, 4049})};
    auto opening = Wall(9, {-20000, 0, -20000}, {-19000, 1000, -19000});
    opening->Kind = "opening";
    // The floor is the lowest wall foot, or a wall's centre height where it states no bounds; such a wall
    // reaches as far as its centre.
    const std::vector<core::ElementPtr> mixed{Wall(1, {0, 300, 0}, {200, 2700, 3000}),
                                              Wall(2, {4000, 1200, 3000}, {}), opening};
    struct Case {
        const char* name;
        std::vector<core::ElementPtr> all;
        glm::vec3 a, b;
        double baselineM;
        int walls;
    };
    const std::vector<Case> cases{
        {"house", house, {0, 0, 0}, {-10, 0, 8}, 12.806, 5},
        {"mixed", mixed, {0, 0.3f, 0}, {-4, 0.3f, 3}, 5.0, 2},
    };
    for (const Case& c : cases) {
        const std::optional<ModelCorners> got = PlacementFlow::ChooseCorners(c.all);
        ASSERT_TRUE(got) << c.name;
        EXPECT_NEAR(glm::length(got->A - c.a), 0, 1e-6f) << c.name;
        EXPECT_NEAR(glm::length(got->B - c.b), 0, 1e-6f) << c.name;
        EXPECT_NEAR(got->BaselineM, c.baselineM, 1e-3) << c.name;
        EXPECT_EQ(got->Walls, c.walls) << c.name;
    }

    // A footprint needs walls in both directions: their centres must differ in x and in z.
    const std::vector<std::vector<core::ElementPtr>> none{
        {},
        {Wall(1, {0, 0, 0}, {4000, 2400, 200})},
        {Wall(1, {0, 0, 0}, {200, 2400, 4000}), Wall(2, {0, 0, 5000}, {200, 2400, 9000})},
        {Wall(1, {0, 0, 0}, {4000, 2400, 200}), Wall(2, {5000, 0, 0}, {9000, 2400, 200})},
        {opening}};
    for (const auto& list : none)
        EXPECT_FALSE(PlacementFlow::ChooseCorners(list)) << list.size() << " elements";
}

// The booted app on the four walls, with no AR framework: every aimed point is guessed, so a test puts it
// where it wants by placing the camera 3 m above that point, looking down.
class PlacementFlowTest : public ::testing::Test {
  protected:
    void Boot(const testing::ModelFixture& f) {
        h.Package.Write("elements.json", f.ElementsJson());
        h.Package.Write("model.glb", f.Glb());
        app = &h.Boot();
        flow = h.World->FindComponent<PlacementFlow>();
        placement = h.World->FindComponent<PlacementController>();
        flow->Hint.Add([this](const std::string& s) { hints.push_back(s); });
        flow->StepChanged.Add([this](Step s) { steps.push_back(s); });
        bool ended = false;
        app->Ready.Add([&] { ended = true; });
        app->Failed.Add([&](const std::string&) { ended = true; });
        ASSERT_TRUE(h.RunUntil([&] { return ended; }));
        h.Frames(1);
    }
    void Over(glm::vec3 ground) {
        flow->Cam()->GetTransform().SetPositionAndRotation(
            ground + glm::vec3(0, 3, 0), glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
    }
    void Set(glm::vec3 ground) {
        Over(ground);
        flow->MarkCorner();
        flow->MarkCorner();
    }

    testing::AppHarness h;
    AppRoot* app = nullptr;
    PlacementFlow* flow = nullptr;
    PlacementController* placement = nullptr;
    std::vector<std::string> hints;
    std::vector<Step> steps;
};

TEST_F(PlacementFlowTest, SaysTheLoadingStagesThenAsksForTheFirstCorner) {
    Boot(FourWalls());
    ASSERT_GE(hints.size(), 3u);
    EXPECT_EQ(hints[0], "Laster modellen … leser elementlista");
    EXPECT_EQ(hints.back(), "Velg første ankerpunkt. Sikt midt i skjermen mot hjørnet.");
    EXPECT_EQ(flow->Current(), Step::FirstCorner);
    EXPECT_EQ(steps, std::vector<Step>{Step::FirstCorner});
    EXPECT_TRUE(h.Logged("[Tommerly] placement baseline 12.8 m across 4 walls", engine::LogLevel::Info));
    EXPECT_FLOAT_EQ(placement->FootprintWidthM, 10);
    EXPECT_FLOAT_EQ(placement->FootprintDepthM, 8);
    EXPECT_EQ(placement->FootprintCentreLocal, glm::vec3(-5, 0, 4));
    // A stage after the flow has left NotReady says nothing.
    const size_t said = hints.size();
    app->Progress.Raise("klar");
    EXPECT_EQ(hints.size(), said);
}

TEST_F(PlacementFlowTest, AModelWithoutAFootprintStaysNotReady) {
    testing::ModelFixture f;
    f.Add(1, "wall", {0, 0, 0}, {4000, 2400, 200});
    f.Add(2, "opening", {1000, 900, 0}, {2000, 2000, 200});
    Boot(f);
    EXPECT_EQ(flow->Current(), Step::NotReady);
    EXPECT_EQ(hints.back(), "Modellen har ingen målbar grunnflate — kan ikke plasseres.");
    flow->MarkCorner();  // nothing happens without model points
    EXPECT_FALSE(flow->Pending());
}

TEST_F(PlacementFlowTest, AimsThenSetsGuessedPointsAndPlacesOnTheDiagonal) {
    Boot(FourWalls());
    Over({0, 0, 0});
    EXPECT_EQ(flow->ActionLabel(), "Sikt punkt");
    hints.clear();
    steps.clear();
    flow->MarkCorner();
    ASSERT_TRUE(flow->Pending());
    EXPECT_NEAR(glm::length(*flow->Pending()), 0, 1e-5f);
    EXPECT_TRUE(flow->LastPointWasGuessed());
    EXPECT_EQ(flow->ActionLabel(), "Sett ankerpunkt");
    EXPECT_EQ(steps, std::vector<Step>{Step::FirstCorner});
    EXPECT_EQ(
        hints,
        (std::vector<std::string>{
            "Fant ingen flate under siktet. Punktet er GJETTET 3 m foran deg. Sikt mot bakken, vent til "
            "den finner flaten, og fest på nytt.",
            "Punktet er GJETTET 3 m foran deg — ingen flate funnet. Sikt mot bakken og trykk Sikt på "
            "nytt."}));
    EXPECT_TRUE(
        h.LoggedContaining("[plassering] INGEN FLATE — gjettet 3 m foran kameraet: (0.00, 0.00, 0.00)."));
    engine::GameObject* marker = h.World->Find("AimedPoint");
    ASSERT_NE(marker, nullptr);
    EXPECT_FLOAT_EQ(marker->GetTransform().LocalScale().x, 0.08f);
    EXPECT_FALSE(marker->GetComponent<engine::BoxCollider>()->Enabled());

    flow->MarkCorner();
    EXPECT_EQ(flow->Current(), Step::SecondCorner);
    EXPECT_EQ(flow->ActionLabel(), "Sikt punkt");
    EXPECT_FALSE(marker->ActiveSelf());
    EXPECT_TRUE(h.Logged("[plassering] første punkt festet (GJETTET)", engine::LogLevel::Info));
    EXPECT_EQ(hints.back(),
              "Velg andre ankerpunkt — hjørnet diagonalt overfor, minst 2 m unna. Sikt midt i "
              "skjermen mot det.");
    EXPECT_EQ(placement->PointCount(), 1u);

    // The model's far corner (−10, 0, 8) stands on site where the model says: a clean fit.
    Over({-10, 0, 8});
    EXPECT_NEAR(flow->MetresFromFirst(), std::sqrt(164.0f + 9), 1e-4f);
    Set({-10, 0, 8});
    EXPECT_EQ(flow->Current(), Step::Placed);
    EXPECT_TRUE(app->ModelRoot()->ActiveSelf());
    EXPECT_EQ(hints.back(),
              "Modellen er festet, 12.8 m mellom punktene. Står den motsatt vei? Trykk Snu 180°. "
              "Ellers: sikt på et vindu eller en vegg for å kontrollere.");
    EXPECT_TRUE(h.LoggedContaining("[plassering] festet, basislinje 12.81 m"));
    EXPECT_NEAR(placement->CurrentFit()->ResidualRmsM, 0, 1e-5);
}

TEST_F(PlacementFlowTest, RefusesASecondPointCloserThanTwoMetresAndKeepsTheFirst) {
    Boot(FourWalls());
    Set({0, 0, 0});
    steps.clear();
    Set({1.9f, 0, 0});
    EXPECT_EQ(flow->Current(), Step::SecondCorner);
    EXPECT_EQ(hints.back(),
              "Bare 1.9 m mellom punktene — det er for lite til å regne retningen. Gå lenger unna, helst til "
              "hjørnet "
              "diagonalt overfor, og fest det andre punktet der. Det første står fortsatt.");
    EXPECT_EQ(steps, std::vector<Step>(2, Step::SecondCorner));  // aimed, then refused
    EXPECT_EQ(placement->PointCount(), 1u);
    // Just under 2 m the figure does not read as 2 m.
    Set({1.96f, 0, 0});
    EXPECT_TRUE(hints.back().starts_with("Bare 1.96 m mellom punktene — ")) << hints.back();
    EXPECT_EQ(flow->Current(), Step::SecondCorner);

    // Two metres goes to the fit, which refuses points that do not match the model; the first corner stays.
    Set({2, 0, 0});
    EXPECT_EQ(flow->Current(), Step::SecondCorner);
    EXPECT_TRUE(hints.back().starts_with("Punktene stemmer ikke overens ("));
    EXPECT_TRUE(hints.back().ends_with(" Det første punktet står fortsatt — fest det andre på nytt."));
    EXPECT_TRUE(h.LoggedContaining("[plassering] avvist: Punktene stemmer ikke overens"));
    EXPECT_EQ(placement->PointCount(), 1u);
    Set({-10, 0, 8});
    EXPECT_EQ(flow->Current(), Step::Placed);
}

TEST_F(PlacementFlowTest, AimAgainFlipRestartAndPickedPairs) {
    Boot(FourWalls());
    flow->Flip();  // only once placed
    EXPECT_FALSE(placement->CurrentFit());
    Over({0, 0, 0});
    flow->MarkCorner();
    hints.clear();
    flow->AimAgain();
    EXPECT_FALSE(flow->Pending());
    EXPECT_EQ(hints, std::vector<std::string>{"Velg første ankerpunkt. Sikt midt i skjermen mot hjørnet."});
    flow->MarkCorner();
    hints.clear();
    flow->ClearPending();
    EXPECT_FALSE(flow->Pending());
    EXPECT_TRUE(hints.empty());

    Set({0, 0, 0});
    Set({-10, 0, 8});
    ASSERT_EQ(flow->Current(), Step::Placed);
    flow->Flip();
    EXPECT_FLOAT_EQ(placement->YawNudgeDeg(), 180);
    EXPECT_EQ(hints.back(), "Snudd. Trykk igjen hvis den fortsatt står feil vei.");
    flow->Restart();
    EXPECT_EQ(flow->Current(), Step::FirstCorner);
    EXPECT_FALSE(app->ModelRoot()->ActiveSelf());
    EXPECT_EQ(placement->PointCount(), 0u);

    // Pairs picked on the drawing: the phone's own positions as world points.
    flow->RememberFirstModelPoint({0, 0, 0});
    EXPECT_EQ(flow->AddPickedPair(true, {0, 0, 0}, {5, 0, 5}).Outcome, PickOutcome::FirstSet);
    EXPECT_EQ(flow->Current(), Step::SecondCorner);
    PickResult picked = flow->AddPickedPair(false, {-10, 0, 8}, {6.9f, 0, 5});
    EXPECT_EQ(picked.Outcome, PickOutcome::TooClose);
    EXPECT_EQ(picked.TextNo,
              "Bare 1.9 m mellom punktene — for lite til å regne retningen. Gå til et hjørne lenger unna. "
              "Det første står.");
    picked = flow->AddPickedPair(false, {-10, 0, 8}, {6.96f, 0, 5});
    EXPECT_EQ(picked.Outcome, PickOutcome::TooClose);
    EXPECT_TRUE(picked.TextNo.starts_with("Bare 1.96 m mellom punktene — ")) << picked.TextNo;
    picked = flow->AddPickedPair(false, {-10, 0, 8}, {8, 0, 5});
    EXPECT_EQ(picked.Outcome, PickOutcome::Refused);
    EXPECT_TRUE(picked.TextNo.starts_with("Punktene stemmer ikke overens"));
    EXPECT_FALSE(picked.Accepted());
    EXPECT_EQ(placement->PointCount(), 1u);
    picked = flow->AddPickedPair(false, {-10, 0, 8}, glm::vec3(5, 0, 5) + glm::vec3(-10, 0, 8));
    EXPECT_EQ(picked.Outcome, PickOutcome::Placed);
    EXPECT_EQ(picked.TextNo, "");
    EXPECT_EQ(flow->Current(), Step::Placed);
    EXPECT_EQ(flow->ModelPointB(), glm::vec3(-10, 0, 8));
    EXPECT_TRUE(app->ModelRoot()->ActiveSelf());
}

// A browser's AR begins a new tracking space with each session: a first point set in the last one means
// nothing in the next, so the second point asks for the first again, on the drawing and on the check screen.
class NewSpaces : public engine::SimulatedArDevice {
  public:
    using SimulatedArDevice::SimulatedArDevice;
    uint64_t Space = 1;
    uint64_t TrackingSpace() const override { return Space; }
};

TEST_F(PlacementFlowTest, ASecondPointInANewTrackingSpaceAsksForTheFirstAgain) {
    Boot(FourWalls());
    NewSpaces ar(h.Platform, 3);
    h.Platform.Ar = &ar;
    const std::string again =
        "AR ble startet på nytt, så det første punktet står ikke lenger der det ble satt. Sett det første "
        "punktet på nytt.";

    flow->RememberFirstModelPoint({0, 0, 0});
    ASSERT_EQ(flow->AddPickedPair(true, {0, 0, 0}, {5, 0, 5}).Outcome, PickOutcome::FirstSet);
    ar.Space = 2;
    const glm::vec3 second = glm::vec3(5, 0, 5) + glm::vec3(-10, 0, 8);
    const PickResult lost = flow->AddPickedPair(false, {-10, 0, 8}, second);
    EXPECT_EQ(lost.Outcome, PickOutcome::FirstLost);
    EXPECT_EQ(lost.TextNo, again);
    EXPECT_FALSE(lost.Accepted());
    EXPECT_EQ(flow->Current(), Step::FirstCorner);
    EXPECT_EQ(placement->PointCount(), 0u);
    // Both set in the new space: placed.
    ASSERT_EQ(flow->AddPickedPair(true, {0, 0, 0}, {5, 0, 5}).Outcome, PickOutcome::FirstSet);
    EXPECT_EQ(flow->AddPickedPair(false, {-10, 0, 8}, second).Outcome, PickOutcome::Placed);

    // The check screen's aimed points alike.
    flow->Restart();
    Set({0, 0, 0});
    ASSERT_EQ(flow->Current(), Step::SecondCorner);
    ar.Space = 3;
    Set({-10, 0, 8});
    EXPECT_EQ(flow->Current(), Step::FirstCorner);
    EXPECT_EQ(hints.back(), again);
    // Within one space nothing changes.
    Set({0, 0, 0});
    Set({-10, 0, 8});
    EXPECT_EQ(flow->Current(), Step::Placed);
    h.Platform.Ar = nullptr;
}

}  // namespace
}  // namespace tommerly::app
