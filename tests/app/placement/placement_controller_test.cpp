#include "app/placement/placement_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/support/app_harness.h"
#include "core/common/device_culture.h"
#include "core/placement/alignment.h"
#include "engine/ar/ar_anchor.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"

namespace tommerly::app {
namespace {

// A controller with a model root scaled like the real one (model units of 0.1 m) and a main camera.
class PlacementControllerTest : public ::testing::Test {
  protected:
    PlacementControllerTest() {
        root = h.World->CreateObject("Tommerly");
        placement = root->AddComponent<PlacementController>();
        model = root->CreateChild("Model");
        model->GetTransform().SetLocalScale(glm::vec3(0.1f));
        placement->Model = &model->GetTransform();
        engine::GameObject* cam = h.World->CreateObject("AR Camera");
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<engine::Camera>();
        placement->Warned.Add([this](const std::string& w) { warnings.push_back(w); });
        placement->Placed.Add([this](const core::Fit&) { ++placed; });
    }
    ~PlacementControllerTest() override { core::DeviceCulture::Reset(); }

    bool Place(std::vector<std::pair<glm::vec3, glm::vec3>> pairs) {
        placement->ClearPoints();
        for (auto [m, w] : pairs)
            placement->AddCorrespondence(m, w);
        result = placement->TryPlace();
        return result.Placed();
    }
    // Where a model point (metres, model axes) stands in the world now.
    glm::vec3 World(glm::vec3 modelMetres) const {
        return model->GetTransform().TransformPoint(modelMetres / 0.1f);
    }
    // A footprint of 10 m × 8 m from the model origin towards −x and +z, placed a quarter turn round.
    void PlaceFootprint() {
        placement->FootprintWidthM = 10;
        placement->FootprintDepthM = 8;
        placement->FootprintCentreLocal = {-5, 0, 4};
        const glm::quat q = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
        ASSERT_TRUE(
            Place({{{0, 0, 0}, {3, 0, 2}}, {{-10, 0, 8}, glm::vec3(3, 0, 2) + q * glm::vec3(-10, 0, 8)}}));
    }
    static void ExpectNear(glm::vec3 a, glm::vec3 b, float tol = 1e-4f) {
        EXPECT_NEAR(glm::length(a - b), 0, tol)
            << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
    }

    testing::AppHarness h;
    engine::GameObject *root, *model;
    PlacementController* placement;
    engine::Camera* camera;
    PlaceResult result;
    std::vector<std::string> warnings;
    int placed = 0;
};

TEST_F(PlacementControllerTest, RefusesTooFewAndDisagreeingPointsAndLeavesThePlacementAlone) {
    placement->AddCorrespondence({0, 0, 0}, {0, 0, 0});
    result = placement->TryPlace();
    EXPECT_EQ(result.Outcome, PlaceOutcome::TooFewPoints);
    EXPECT_EQ(result.TextNo, "Marker to punkter — helst i hver sin ende av bygget.");

    // World points 12 cm further apart than the model points: 60 mm off at each end.
    EXPECT_FALSE(Place({{{0, 0, 0}, {0, 0, 0}}, {{4, 0, 0}, {4.12f, 0, 0}}}));
    EXPECT_EQ(result.Outcome, PlaceOutcome::PointsDisagree);
    EXPECT_EQ(result.TextNo,
              "Punktene stemmer ikke overens (60 mm). Det andre punktet står 0.1 m for langt fra det første "
              "(4.1 m mot 4.0 m i modellen). Sjekk at du traff samme hjørne i modellen og i virkeligheten.");
    EXPECT_FALSE(placement->CurrentFit());
    EXPECT_EQ(placement->Anchor(), nullptr);
    EXPECT_EQ(placed, 0);
    EXPECT_EQ(placement->PointCount(), 2u);  // a refusal keeps the points it was given
    // Just above the 50 mm limit the figure does not read as the limit.
    EXPECT_FALSE(Place({{{0, 0, 0}, {0, 0, 0}}, {{4, 0, 0}, {4.1008f, 0, 0}}}));
    EXPECT_TRUE(result.TextNo.starts_with("Punktene stemmer ikke overens (50.4 mm). ")) << result.TextNo;

    // A refused extra pair is not kept; the collected ones stay as they were.
    placement->ClearPoints();
    placement->AddCorrespondence({0, 0, 0}, {0, 0, 0});
    result = placement->TryPlace({4, 0, 0}, {4.12f, 0, 0});
    EXPECT_EQ(result.Outcome, PlaceOutcome::PointsDisagree);
    EXPECT_EQ(placement->PointCount(), 1u);

    // 50 mm at each end is still accepted, with no warning over a 4 m baseline; the extra pair stays.
    result = placement->TryPlace({4, 0, 0}, {4.1f, 0, 0});
    EXPECT_EQ(result.Outcome, PlaceOutcome::Placed);
    EXPECT_EQ(result.TextNo, "");
    EXPECT_EQ(placement->PointCount(), 2u);
    EXPECT_EQ(placed, 1);
    EXPECT_TRUE(warnings.empty());
}

// A refusal says which way the second point is off, by the corners' distance against the measured one, so
// that the person knows whether to walk nearer or farther; with the distances agreeing it names the height.
TEST_F(PlacementControllerTest, ARefusalSaysWhetherThePointsAreTooCloseOrTooFarApart) {
    core::DeviceCulture::Set(",", "\u2212");
    const glm::vec3 modelA{0, 0, 0}, modelB{-10, 0, 8};  // 12,8 m across the diagonal
    const struct {
        const char* what;
        glm::vec3 worldB;
        const char* says;
    } cases[] = {
        {"the adjacent corner",
         {-10, 0, 0},
         "Det andre punktet står 2,8 m for nær det første (10,0 m mot 12,8 m i modellen). "},
        {"short of the corner",
         {-9.2f, 0, 7.36f},
         "Det andre punktet står 1,0 m for nær det første (11,8 m mot 12,8 m i modellen). "},
        {"past the corner",
         {-11, 0, 8.8f},
         "Det andre punktet står 1,3 m for langt fra det første (14,1 m mot 12,8 m i modellen). "},
        {"the right distance, 0,4 m up",
         {-10, 0.4f, 8},
         "Avstanden stemmer (12,8 m), men høyden skiller 0,4 m. "},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Place({{modelA, {0, 0, 0}}, {modelB, c.worldB}})) << c.what;
        EXPECT_EQ(result.Outcome, PlaceOutcome::PointsDisagree) << c.what;
        EXPECT_NE(result.TextNo.find(c.says), std::string::npos) << c.what << ": " << result.TextNo;
        EXPECT_TRUE(result.TextNo.starts_with("Punktene stemmer ikke overens (")) << c.what;
        EXPECT_TRUE(result.TextNo.ends_with("Sjekk at du traff samme hjørne i modellen og i virkeligheten."))
            << c.what;
    }
}

TEST_F(PlacementControllerTest, WarnsAboutAShortBaselineWithTheTenMetreFigureAndStillPlaces) {
    core::DeviceCulture::Set(",", "\u2212");
    EXPECT_TRUE(Place({{{0, 0, 0}, {1, 0, 1}}, {{1.5f, 0, 0}, {2.5f, 0, 1}}}));
    const std::string expected =
        "Punktene står bare 1,5 m fra hverandre. Det gir ca. ±284 mm ti meter unna. Prøv å ta dem lenger fra "
        "hverandre.";
    EXPECT_EQ(result.Outcome, PlaceOutcome::PlacedCloseTogether);
    EXPECT_EQ(result.TextNo, expected);
    EXPECT_EQ(warnings, std::vector<std::string>{expected});
    EXPECT_TRUE(placement->CurrentFit());

    // Just below 2 m the figure does not read as 2 m.
    EXPECT_TRUE(Place({{{0, 0, 0}, {1, 0, 1}}, {{1.96f, 0, 0}, {2.96f, 0, 1}}}));
    EXPECT_TRUE(result.TextNo.starts_with("Punktene står bare 1,96 m fra hverandre. ")) << result.TextNo;

    warnings.clear();
    EXPECT_TRUE(Place({{{0, 0, 0}, {1, 0, 1}}, {{2, 0, 0}, {3, 0, 1}}}));
    EXPECT_EQ(result.Outcome, PlaceOutcome::Placed);
    EXPECT_EQ(result.TextNo, "");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(PlacementControllerTest, HangsTheModelUnderAFreshAnchorAtTheFit) {
    // Model (0,0,0)–(4,0,0) onto world (1,0.5,2)–(1,0.5,−2): a quarter turn.
    ASSERT_TRUE(Place({{{0, 0, 0}, {1, 0.5f, 2}}, {{4, 0, 0}, {1, 0.5f, -2}}}));
    const core::Fit fit = *placement->CurrentFit();
    EXPECT_NEAR(fit.YawDeg(), 90, 1e-9);
    engine::GameObject* first = &placement->Anchor()->Object();
    EXPECT_EQ(first->Name(), "TommerlyAnchor");
    EXPECT_EQ(model->Parent(), first);
    EXPECT_FLOAT_EQ(model->GetTransform().LocalScale().x, 0.1f);
    for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(4, 0, 0), glm::vec3(-3, 2, 5)}) {
        const core::P3 q = fit.Apply({p.x, p.y, p.z});
        ExpectNear(World(p),
                   {static_cast<float>(q.X()), static_cast<float>(q.Y()), static_cast<float>(q.Z())});
    }
    ExpectNear(placement->AnchorPosition(), {1, 0.5f, 2});
    EXPECT_FLOAT_EQ(placement->BaselineM(), 4);

    // Placing again makes a new anchor; the old one goes at the end of the frame, the model stays.
    ASSERT_TRUE(Place({{{0, 0, 0}, {0, 0, 0}}, {{4, 0, 0}, {4, 0, 0}}}));
    EXPECT_NE(&placement->Anchor()->Object(), first);
    h.Frames(1);
    EXPECT_EQ(h.World->Find("TommerlyAnchor"), &placement->Anchor()->Object());
    int anchors = 0;
    for (const auto& r : h.World->Roots())
        anchors += r->Name() == "TommerlyAnchor";
    EXPECT_EQ(anchors, 1);
    ExpectNear(World({4, 0, 0}), {4, 0, 0});
}

TEST_F(PlacementControllerTest, ConfidenceGrowsWithTheDistanceFromTheAnchor) {
    EXPECT_EQ(placement->ConfidenceMmAt({1, 0, 0}), -1);
    ASSERT_TRUE(Place({{{0, 0, 0}, {0, 0, 0}}, {{5, 0, 0}, {5, 0, 0}}}));
    EXPECT_NEAR(placement->ConfidenceMmAt({0, 0, 5}), 97.4f, 0.05f);
    EXPECT_NEAR(placement->ConfidenceMmAt({0, 0, 0}), 1000 * 0.03 / std::sqrt(2.0), 0.01);
    // A 0.1 m baseline counts as 0.2 m.
    ASSERT_TRUE(Place({{{0, 0, 0}, {0, 0, 0}}, {{0.1f, 0, 0}, {0.1f, 0, 0}}}));
    const double expected = 10 + 1000 * core::Alignment::ExpectedError(0.03f, 0.2, 1).TotalM;
    EXPECT_NEAR(placement->ConfidenceMmAt({0, 1, 0}), expected, 0.01);
}

TEST_F(PlacementControllerTest, WarnsEveryFrameWhileTheUserStandsBeyondEightMetresFromBothSetPoints) {
    // Set at (0, 0, 0), where the anchor is, and at (10, 0, 0).
    ASSERT_TRUE(Place({{{0, 0, 0}, {0, 0, 0}}, {{10, 0, 0}, {10, 0, 0}}}));
    struct Case {
        glm::vec3 at;
        size_t warnings;  // in three frames
    };
    const Case cases[] = {
        {{0, 0, 8}, 0},      // 8 m from the first
        {{0, 0, 8.5f}, 3},   // 8.5 m from the first, further from the second
        {{10, 0, 1}, 0},     // at the second point just set, 10 m from the anchor
        {{10, 0, 8}, 0},     // 8 m from the second
        {{10, 0, 8.5f}, 3},  // beyond both
        {{5, 0, 6.5f}, 3},   // between them, 8.2 m from each
        {{5, 0, 6.0f}, 0},   // 7.8 m from each
    };
    for (const Case& c : cases) {
        warnings.clear();
        camera->GetTransform().SetPosition(c.at);
        h.Frames(3);
        EXPECT_EQ(warnings.size(), c.warnings) << c.at.x << ", " << c.at.y << ", " << c.at.z;
    }
    warnings.clear();
    camera->GetTransform().SetPosition({0, 0, 8.6f});
    h.Frames(1);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(
        warnings[0],
        "Du har gått 9 m fra festepunktet. Usikkerheten er nå ca. ±128 mm — fest på nytt ved neste vegg.");
}

TEST_F(PlacementControllerTest, MovesAndTurnsOnlyAsAllowedAndResetsExactlyToTheFit) {
    PlaceFootprint();
    const glm::vec3 far0 = World({-10, 0, 8});
    engine::GameObject* anchor = &placement->Anchor()->Object();

    placement->Nudge({0, 0, 0}, 10);  // moves nothing but makes the anchor again
    EXPECT_NE(&placement->Anchor()->Object(), anchor);
    ExpectNear(World({-10, 0, 8}), far0);
    placement->Nudge({2, 0, 0}, 10);
    ExpectNear(World({-10, 0, 8}), far0 + glm::vec3(0.01f, 0, 0));
    placement->Nudge({0, -1, 0}, 25);
    ExpectNear(World({-10, 0, 8}), far0 + glm::vec3(0.01f, -0.025f, 0));

    // Without advanced rotation the turns only warn; the half turn still turns, about the anchor.
    placement->NudgeYaw(5);
    placement->NudgeTurnMm(1, 25);
    EXPECT_EQ(warnings, std::vector<std::string>(2,
                                                 "Rotasjon ligger under Avansert. Modellen står i vater som "
                                                 "standard."));
    EXPECT_EQ(placement->YawNudgeDeg(), 0);
    const glm::vec3 pivot = placement->AnchorPosition();
    const glm::vec3 before = World({-10, 0, 8});
    placement->FlipHalfTurn();
    const glm::vec3 after = World({-10, 0, 8});
    ExpectNear(after - pivot, glm::vec3(-(before - pivot).x, (before - pivot).y, -(before - pivot).z));

    // With it on, one turn step moves the far end of the 10 m building sideways by one step.
    placement->AdvancedRotation = true;
    placement->NudgeTurnMm(1, 10);
    EXPECT_NEAR(placement->YawNudgeDeg(), 180 + 0.0573, 1e-3);

    placement->ResetNudge();
    const core::Fit& fit = *placement->CurrentFit();
    for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(-10, 0, 8), glm::vec3(-2, 3, 1)}) {
        const core::P3 q = fit.Apply({p.x, p.y, p.z});
        ExpectNear(World(p),
                   {static_cast<float>(q.X()), static_cast<float>(q.Y()), static_cast<float>(q.Z())});
    }
}

TEST_F(PlacementControllerTest, LiftsOneCornerAboutTheDiagonalThroughItsNeighbours) {
    PlaceFootprint();
    const glm::vec3 c(-5, 0, 4);
    auto corner = [&](int cx, int cz) { return c + glm::vec3(cx * 5.0f, 0, cz * 4.0f); };
    float base[2][2];
    for (int cx : {-1, 1})
        for (int cz : {-1, 1})
            base[(cx + 1) / 2][(cz + 1) / 2] = World(corner(cx, cz)).y;
    auto rise = [&](int cx, int cz) { return World(corner(cx, cz)).y - base[(cx + 1) / 2][(cz + 1) / 2]; };

    placement->NudgeCorner(1, 1, 1, 10);
    const float angle = glm::degrees(glm::angle(placement->Tilt()));
    EXPECT_NEAR(angle, 0.0917f, 0.00005f);
    EXPECT_NEAR(rise(1, 1), 0.010f, 1e-4f);
    EXPECT_NEAR(rise(-1, -1), -0.010f, 1e-4f);
    EXPECT_NEAR(rise(1, -1), 0, 1e-4f);
    EXPECT_NEAR(rise(-1, 1), 0, 1e-4f);
    // Lowering the same corner again undoes it.
    placement->NudgeCorner(1, 1, -1, 10);
    EXPECT_NEAR(rise(1, 1), 0, 1e-4f);
    // Every corner can be lifted.
    placement->NudgeCorner(-1, 1, 1, 10);
    EXPECT_NEAR(rise(-1, 1), 0.010f, 1e-4f);

    placement->NudgeCorner(1, 1, 1, 7000);  // longer than the corner's 6.2 m lever
    EXPECT_EQ(warnings.back(), "7000 mm er for mye å vippe på én gang.");

    placement->FootprintWidthM = 0;
    placement->NudgeCorner(1, 1, 1, 7000);
    EXPECT_EQ(warnings.back(), "Vet ikke hvor stort bygget er ennå — kan ikke vatre.");
    placement->FootprintDepthM = 0;
    placement->NudgeTurnMm(1, 7000);
    EXPECT_EQ(warnings.back(), "Vet ikke hvor langt bygget er ennå — kan ikke dreie i mm.");
}

TEST_F(PlacementControllerTest, NudgesBeforeAFitWaitForIt) {
    placement->Nudge({1, 0, 0}, 10);
    EXPECT_EQ(placement->Anchor(), nullptr);
    EXPECT_EQ(model->Parent(), root);
    ASSERT_TRUE(Place({{{0, 0, 0}, {0, 0, 0}}, {{4, 0, 0}, {4, 0, 0}}}));
    ExpectNear(World({0, 0, 0}), {0.01f, 0, 0});  // the nudge made before stays in force
}

}  // namespace
}  // namespace tommerly::app
