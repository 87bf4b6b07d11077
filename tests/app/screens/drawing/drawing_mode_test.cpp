// The drawing mode on the real scene: the bundled house (or a small model), the simulated phone, fingers on
// the screen and the screen read back as a person reads it.
#include "app/screens/drawing/drawing_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/element_bundle.h"
#include "app/model/element_picker.h"
#include "app/placement/placement_controller.h"
#include "app/placement/placement_flow.h"
#include "app/screens/drawing/drawing_commands.h"
#include "app/screens/drawing/orbit_gesture.h"
#include "app/screens/home/home_ui.h"
#include "app/shell/app_root.h"
#include "app/support/model_fixture.h"
#include "app/support/screen_harness.h"
#include "engine/ar/simulated_ar_device.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/script/script_runner.h"

namespace tommerly::app {
namespace {

using engine::Touch;
using engine::TouchPhase;
using Step = PlacementFlow::Step;

// The scene booted on a package, with the simulated phone, and the project opened from the home screen.
class Drawing : public ::testing::Test {
  protected:
    Drawing() : device(screen.Platform, 11) { screen.Platform.Ar = &device; }
    ~Drawing() override { screen.World.reset(); }

    void Boot() {
        // The phone waits until the model has loaded, so that every run meets the same phone.
        device.HoldState(engine::ArSessionState::Ready);
        app = &screen.Boot();
        drawing = screen.World->FindComponent<DrawingMode>(true);
        flow = screen.World->FindComponent<PlacementFlow>(true);
        placement = screen.World->FindComponent<PlacementController>(true);
        home = screen.World->FindComponent<HomeUi>(true);
        ASSERT_TRUE(screen.RunUntil([&] { return app->Stage() == "klar"; }));
        device.ReleaseState();
    }
    void Open() {
        ASSERT_TRUE(screen.Tap("Linbakken 15"));
        ASSERT_TRUE(drawing->IsOn());
    }
    // Where a point of the model (metres, its own axes) shows on the drawing.
    glm::vec2 PixelOf(glm::vec3 modelMetres) const {
        const auto px = DrawingCommands::PixelOf(*screen.World, modelMetres);
        EXPECT_TRUE(px) << modelMetres.x << ", " << modelMetres.y << ", " << modelMetres.z;
        return px.value_or(glm::vec2(0));
    }
    // Pixels per reference unit.
    float Scale() const { return static_cast<float>(screen.Platform.Screen.Width) / 390; }
    void Fingers(std::vector<Touch> touches) {
        screen.Platform.Input.SetTouches(std::move(touches));
        screen.Step();
    }
    // A finger pressed at `at`, moved along `steps` one frame each, and lifted where it ended.
    void Drag(glm::vec2 at, const std::vector<glm::vec2>& steps) {
        Fingers({{0, at, {0, 0}, TouchPhase::Began}});
        for (glm::vec2 s : steps)
            Fingers({{0, at += s, s, TouchPhase::Moved}});
        Fingers({{0, at, {0, 0}, TouchPhase::Ended}});
        Fingers({});
    }
    void TapOn(glm::vec3 modelMetres, glm::vec2 offUnits = {0, 0}) {
        Drag(PixelOf(modelMetres) + glm::vec2(offUnits.x, -offUnits.y) * Scale(), {});
    }
    // The person crouches with the phone's upper-left corner at a corner of the house on the site.
    void HoldPhoneAt(glm::vec3 modelMetres) {
        const glm::vec3 site = device.Site().ModelPointToSite(0, modelMetres);
        device.Holder().StandAt(site);
        device.Holder().EyeHeightM = site.y;
        // Crouching that fast loses tracking for a moment.
        ASSERT_TRUE(screen.RunUntil([&] { return !drawing->ArNotReady(); }, 600));
    }
    bool Near(const std::optional<glm::vec3>& p, glm::vec3 q) const {
        return p && glm::length(*p - q) < 0.001f;
    }

    testing::ScreenHarness screen;
    engine::SimulatedArDevice device;
    AppRoot* app = nullptr;
    DrawingMode* drawing = nullptr;
    PlacementFlow* flow = nullptr;
    PlacementController* placement = nullptr;
    HomeUi* home = nullptr;
};

class BundledHouse : public Drawing {
  protected:
    void SetUp() override {
        screen.Platform.PackageFolder = TOMMERLY_ASSETS_DIR;
        std::string error;
        ASSERT_EQ(device.Site().AddModel(ReadPackage("model.glb"), engine::Pose{}, 0.1f, true, error), 0)
            << error;
        Boot();
        ASSERT_EQ(flow->Current(), Step::FirstCorner);
        // The outer corners the placement uses.
        ASSERT_TRUE(Near(flow->ModelPointA(), a));
        ASSERT_TRUE(Near(flow->ModelPointB(), b));
    }
    static std::vector<uint8_t> ReadPackage(const std::string& name) {
        std::FILE* f = std::fopen((std::string(TOMMERLY_ASSETS_DIR) + "/" + name).c_str(), "rb");
        std::vector<uint8_t> out;
        if (!f) return out;
        for (int c; (c = std::fgetc(f)) != EOF;)
            out.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
        return out;
    }
    // Picks both corners, with the phone held at each.
    void PickBoth() {
        ASSERT_TRUE(screen.Tap("Åpne i AR"));
        ASSERT_TRUE(screen.Tap("Sett 2 punkter"));
        TapOn(a, {-6, -6});
        HoldPhoneAt(a);
        ASSERT_TRUE(screen.Tap("Sett ankerpunkt"));
        ASSERT_EQ(drawing->PickStage(), 2) << drawing->PickText();
        TapOn(b, {6, -6});
        HoldPhoneAt(b);
        ASSERT_TRUE(screen.Tap("Sett ankerpunkt"));
    }

    const glm::vec3 a{0, 0, 0}, b{-10, 0, 8};
};

TEST_F(BundledHouse, ATapNearAnOuterCornerSnapsToThatCorner) {
    Open();
    ASSERT_TRUE(screen.Tap("Åpne i AR"));
    ASSERT_TRUE(screen.Tap("Sett 2 punkter"));
    // Every tap within a fingertip of the corner that lands on the house (the building lies above the
    // first corner and up and to the right of the second, as the drawing first shows them).
    struct Case {
        glm::vec3 corner;
        glm::vec2 inward;  // towards the house, reference units
    } corners[] = {{a, {-1, -1}}, {b, {1, -1}}};
    for (const Case& c : corners) {
        int hits = 0;
        for (float across = 0; across <= 10; across += 2) {
            for (float up = 1; up <= 10; up += 3) {
                drawing->StartPicking();
                drawing->Enter();
                drawing->StartPicking();
                TapOn(c.corner, {c.inward.x * across, c.inward.y * up});
                if (!drawing->Aimed()) continue;
                ++hits;
                EXPECT_TRUE(Near(drawing->Aimed(), c.corner))
                    << "from " << across << ", " << up << " units: " << drawing->Aimed()->x << ", "
                    << drawing->Aimed()->y << ", " << drawing->Aimed()->z;
                // The model point handed to the flow is in metres, as the flow's own corners are.
                EXPECT_TRUE(Near(drawing->AimedLocal(), c.corner));
            }
        }
        EXPECT_GT(hits, 15);
    }
    // The view zooms in on the corner tapped, and the card says how far the snap went.
    EXPECT_LT(drawing->View().Distance, 15);
    EXPECT_NE(drawing->PickText().find("Snappet til et hjørne, "), std::string::npos) << drawing->PickText();
    EXPECT_TRUE(screen.LoggedContaining("[punkt] trinn 1: snappet "));
}

// Two fingers put down where a point shows draw it to the middle of the screen and spread the factor wider
// apart: the view comes that much nearer (or goes further off) with the point held in the middle.
TEST_F(BundledHouse, APinchByScriptDrawsThePointToTheMiddleAndZoomsByItsFactor) {
    Open();
    DrawingCommands commands(*screen.World, device);
    struct Case {
        const char* line;
        glm::vec3 point;
        float factor;
    } cases[] = {
        {"pinch-drawing model -10 0 8 0.5", b, 0.5f},
        {"pinch-drawing model 0 0 0 2", a, 2},
        {"pinch-drawing model -5 2 4 1", {-5, 2, 4}, 1},
    };
    const glm::vec2 middle =
        glm::vec2(float(screen.Platform.Screen.Width), float(screen.Platform.Screen.Height)) / 2.0f;
    for (const Case& c : cases) {
        const float before = drawing->View().Distance;
        engine::ScriptRunner runner;
        runner.Add(commands);
        ASSERT_EQ(runner.Load(c.line), std::nullopt) << c.line;
        for (int i = 0; i < 200 && !runner.Ended(); ++i) {
            runner.BeforeFrame(1.0 / 60);
            screen.Step();
        }
        ASSERT_TRUE(runner.Finished()) << c.line << ": " << runner.Failure().value_or("");
        EXPECT_NEAR(drawing->View().Distance, before / c.factor, 0.01f * before) << c.line;
        EXPECT_LT(glm::length(PixelOf(c.point) - middle), 0.03f * middle.x) << c.line;
        // The fingers are off the screen again.
        EXPECT_TRUE(screen.Platform.Input.Touches().empty()) << c.line;
    }
    // A point the drawing does not show is a failed line, named.
    engine::ScriptRunner runner;
    runner.Add(commands);
    ASSERT_EQ(runner.Load("pinch-drawing model 0 0 0 400\npinch-drawing model 500 0 0 2"), std::nullopt);
    for (int i = 0; i < 200 && !runner.Ended(); ++i) {
        runner.BeforeFrame(1.0 / 60);
        screen.Step();
    }
    ASSERT_TRUE(runner.Failure());
    EXPECT_NE(runner.Failure()->find("the drawing does not show model 500.00 0.00 0.00"), std::string::npos)
        << *runner.Failure();
}

TEST_F(BundledHouse, TwoCornersWithThePhoneHeldAtEachPlaceTheHouseAndHandOverToAr) {
    Open();
    engine::Camera* arCam = engine::Camera::Main(*screen.World);
    ASSERT_EQ(arCam->CullingMask, 0u) << "the AR camera draws nothing under the drawing";
    EXPECT_FALSE(screen.World->FindComponent<ElementPicker>(true)->Enabled());
    PickBoth();
    ASSERT_EQ(flow->Current(), Step::Placed);
    EXPECT_NEAR(placement->BaselineM(), 12.806f, 0.05f);
    EXPECT_FALSE(drawing->IsOn());
    EXPECT_FALSE(drawing->DrawCamera()->Enabled());
    EXPECT_EQ(arCam->CullingMask, 0xFFFFFFFFu);
    EXPECT_TRUE(screen.World->FindComponent<ElementPicker>(true)->Enabled());
    EXPECT_TRUE(screen.Expect("AR lastes …"));
    EXPECT_TRUE(screen.Expect("Modellen er festet"));  // the check screen's hint, its controls back
    EXPECT_TRUE(screen.LoggedContaining("[punkt] 2: telefonen står i "));
    // The house stands where it was built: its corners on the real ones, within a few centimetres.
    for (glm::vec3 corner : {a, b, glm::vec3(-10, 0, 0)}) {
        const glm::vec3 placed =
            app->ModelRoot()->GetTransform().TransformPoint(corner / ElementBundle::FileUnitsToMetres);
        const glm::vec3 real = device.SiteToSessionPoint(device.Site().ModelPointToSite(0, corner));
        EXPECT_LT(glm::length(placed - real), 0.1f) << corner.x << ", " << corner.z;
    }
    // Another toast hides it in three seconds.
    screen.Step(200);
    EXPECT_FALSE(drawing->ToastShowing());
}

TEST_F(BundledHouse, BackInTheSecondStageDropsBothAnchorsAndTheNextPickStartsAtTheFirst) {
    Open();
    ASSERT_TRUE(screen.Tap("Åpne i AR"));
    ASSERT_TRUE(screen.Tap("Sett 2 punkter"));
    TapOn(a, {-4, -4});
    HoldPhoneAt(a);
    ASSERT_TRUE(screen.Tap("Sett ankerpunkt"));
    ASSERT_EQ(drawing->PickStage(), 2);
    ASSERT_EQ(flow->Current(), Step::SecondCorner);
    EXPECT_TRUE(screen.Expect("Velg andre ankerpunkt. Gå til hjørnet diagonalt overfor"));

    EXPECT_TRUE(drawing->TryBack());
    EXPECT_EQ(drawing->PickStage(), 0);
    EXPECT_EQ(flow->Current(), Step::FirstCorner);
    EXPECT_EQ(placement->PointCount(), 0u);
    EXPECT_TRUE(screen.Expect("Åpne i AR")) << "the dock is back";
    EXPECT_TRUE(drawing->IsOn());

    ASSERT_TRUE(screen.Tap("Åpne i AR"));
    ASSERT_TRUE(screen.Tap("Sett 2 punkter"));
    EXPECT_EQ(drawing->PickStage(), 1);
    EXPECT_TRUE(screen.Expect("Velg første ankerpunkt. Trykk hjørnet på tegningen."));
    // Confirming without a corner tapped only says so.
    ASSERT_TRUE(screen.Tap("Sett ankerpunkt"));
    EXPECT_TRUE(screen.Expect("Trykk hjørnet på tegningen først."));
    EXPECT_EQ(drawing->PickStage(), 1);
}

TEST_F(BundledHouse, ASecondPointTooNearTheFirstIsRefusedOnTheCardAndTheFirstStands) {
    Open();
    ASSERT_TRUE(screen.Tap("Åpne i AR"));
    ASSERT_TRUE(screen.Tap("Sett 2 punkter"));
    TapOn(a, {-6, -6});
    HoldPhoneAt(a);
    ASSERT_TRUE(screen.Tap("Sett ankerpunkt"));
    ASSERT_EQ(drawing->PickStage(), 2);
    // The far corner tapped, the phone still held at the first.
    TapOn(b, {6, -6});
    ASSERT_TRUE(drawing->Aimed());
    ASSERT_TRUE(screen.Tap("Sett ankerpunkt"));
    EXPECT_TRUE(drawing->PickText().starts_with("Bare ")) << drawing->PickText();
    EXPECT_NE(drawing->PickText().find("Det første står."), std::string::npos) << drawing->PickText();
    EXPECT_EQ(drawing->PickStage(), 2);
    EXPECT_EQ(flow->Current(), Step::SecondCorner);
    EXPECT_TRUE(drawing->IsOn());
    // The corner stays aimed: walking over to it and pressing again sets it.
    ASSERT_TRUE(drawing->Aimed());
    HoldPhoneAt(b);
    ASSERT_TRUE(screen.Tap("Sett ankerpunkt"));
    EXPECT_EQ(flow->Current(), Step::Placed);
    EXPECT_FALSE(drawing->IsOn());
}

TEST_F(BundledHouse, ComingBackFromArWhileTheFlowWaitsForItsSecondCornerStartsAtTheFirst) {
    // The first corner set with the check screen's own bar, in AR.
    Open();
    ASSERT_TRUE(drawing->TryBack());  // to the home screen
    ASSERT_TRUE(app->EnterHouse(app->Dev().Linbakken, nullptr) == std::nullopt);
    home->Hide();
    flow->MarkCorner();
    flow->MarkCorner();
    ASSERT_EQ(flow->Current(), Step::SecondCorner);
    drawing->Enter();  // the check screen's back button
    EXPECT_EQ(flow->Current(), Step::FirstCorner);
    EXPECT_EQ(placement->PointCount(), 0u);
}

TEST_F(BundledHouse, AStaleCameraFrameKeepsThePointFromBeingSetWhileTrackingIsReported) {
    Open();
    ASSERT_TRUE(screen.Tap("Åpne i AR"));
    ASSERT_TRUE(screen.Tap("Sett 2 punkter"));
    TapOn(a, {-4, -4});
    HoldPhoneAt(a);
    // Tracking is reported but the camera stops delivering pictures.
    device.HoldState(engine::ArSessionState::SessionTracking);
    device.CameraFps = 0;
    screen.Step(40);
    ASSERT_TRUE(screen.Tap("Sett ankerpunkt"));
    EXPECT_TRUE(screen.Expect("Kameraet leverer ikke bilder til AR, så telefonen vet ikke hvor den er."));
    EXPECT_EQ(drawing->PickStage(), 1);
    EXPECT_EQ(flow->Current(), Step::FirstCorner);
    // Pictures again: the point is set.
    device.CameraFps = 30;
    screen.Step(3);
    ASSERT_TRUE(screen.Tap("Sett ankerpunkt"));
    EXPECT_EQ(drawing->PickStage(), 2);
}

TEST_F(BundledHouse, ADragOfSeventeenPixelsIsATapAndOneOfEighteenIsNot) {
    Open();
    const glm::vec2 onHouse = PixelOf({-5, 2, 0});
    // Outside picking and measuring no tap is taken: not even the miss of the empty sky says anything.
    Drag({20, 200}, {});
    EXPECT_FALSE(drawing->ToastShowing());

    drawing->StartPicking();
    Drag(onHouse, {{10, 0}, {0, 8}});  // 18 in all
    EXPECT_FALSE(drawing->Aimed());
    drawing->StartPicking();
    Drag(onHouse, {{10, 0}, {0, 7}});  // 17
    EXPECT_TRUE(drawing->Aimed());
    // A tap beside the house.
    drawing->StartPicking();
    Drag({20, 200}, {});
    EXPECT_FALSE(drawing->Aimed());
    EXPECT_TRUE(screen.Expect("Trykk på selve bygget."));
}

TEST_F(BundledHouse, FingersTurnAndZoomTheDrawingWithinItsLimits) {
    Open();
    const glm::vec3 before = drawing->DrawCamera()->GetTransform().Position();
    Drag({600, 900}, {{40, 0}});
    EXPECT_FLOAT_EQ(drawing->View().Yaw, DrawingMode::StartYawDeg + 0.35f * 40);
    EXPECT_NE(drawing->DrawCamera()->GetTransform().Position(), before);
    Drag({600, 900}, {{0, -400}, {0, -400}});
    EXPECT_FLOAT_EQ(drawing->View().Pitch, OrbitGesture::MaxPitchDeg);
    Drag({600, 900}, {{0, 900}});
    EXPECT_FLOAT_EQ(drawing->View().Pitch, OrbitGesture::MinPitchDeg);
    // Two fingers apart, again and again: no nearer than 0.6 m.
    for (int i = 0; i < 6; ++i) {
        Fingers({{0, {550, 900}, {0, 0}, TouchPhase::Began}, {1, {650, 900}, {0, 0}, TouchPhase::Began}});
        Fingers({{0, {100, 900}, {0, 0}, TouchPhase::Moved}, {1, {1100, 900}, {0, 0}, TouchPhase::Moved}});
        Fingers({});
    }
    EXPECT_FLOAT_EQ(drawing->View().Distance, OrbitGesture::MinDistanceM);
    // The wheel away: no farther than 200 m.
    screen.Platform.Input.Scroll({600, 900}, -80);
    screen.Step();
    EXPECT_FLOAT_EQ(drawing->View().Distance, OrbitGesture::MaxDistanceM);
}

TEST_F(BundledHouse, LosingTheProjectToAPersonaSwitchGoesHomeAndSaysWhy) {
    Open();
    app->SetPersona(6);  // "Annet firma"
    EXPECT_FALSE(drawing->IsOn());
    EXPECT_TRUE(home->IsOpen());
    EXPECT_TRUE(screen.Expect("Prosjektet tilhører et annet firma."));
    EXPECT_EQ(screen.ColourOf("Prosjektet tilhører et annet firma."), palette::Timber);
    EXPECT_FALSE(app->CurrentProject());
}

TEST_F(BundledHouse, TheBackKeyUndoesTheTopmostThingFirst) {
    EXPECT_FALSE(drawing->TryBack()) << "off";
    Open();
    ASSERT_TRUE(screen.Tap("Lag"));
    ASSERT_TRUE(drawing->LayersShowing());
    EXPECT_TRUE(drawing->TryBack());
    EXPECT_FALSE(drawing->LayersShowing());
    ASSERT_TRUE(screen.Tap("Åpne i AR"));
    ASSERT_TRUE(drawing->PromptShowing());
    EXPECT_TRUE(drawing->TryBack());
    EXPECT_FALSE(drawing->PromptShowing());
    ASSERT_TRUE(screen.Tap("Mål"));
    EXPECT_TRUE(drawing->Measuring());
    EXPECT_TRUE(drawing->TryBack());
    EXPECT_FALSE(drawing->Measuring());
    EXPECT_TRUE(drawing->IsOn());
    EXPECT_TRUE(drawing->TryBack());  // browsing: home
    EXPECT_FALSE(drawing->IsOn());
    EXPECT_TRUE(home->IsOpen());
    EXPECT_FALSE(app->CurrentProject());
}

TEST_F(BundledHouse, WhoSeesWhatInTheDock) {
    struct Case {
        int persona;
        bool sjekk, folk;
    } cases[] = {
        {0, true, true},    // the firm
        {3, true, true},    // a worker on the project
        {4, false, false},  // the private customer, in the show house
        {5, false, false},  // the guest
    };
    for (const Case& c : cases) {
        if (drawing->IsOn()) drawing->TryBack();
        app->SetPersona(c.persona);
        ASSERT_TRUE(screen.Tap("Linbakken 15")) << c.persona;
        ASSERT_TRUE(drawing->IsOn());
        EXPECT_EQ(screen.Shows("Sjekk"), c.sjekk) << c.persona;
        EXPECT_EQ(screen.Shows("Folk"), c.folk) << c.persona;
        ASSERT_TRUE(screen.Tap("Lag"));
        EXPECT_EQ(screen.Shows("Vis feil"), c.sjekk) << c.persona;
        drawing->HideLayers();
    }
    // The title names the project, or the show house.
    EXPECT_TRUE(screen.Shows("Linbakken 15"));
    app->SetPersona(0);
    EXPECT_TRUE(screen.Shows("Linbakken 15 · 361580"));
}

// A small model: one wall whose corners are 3 m apart along it and 1 m apart in height, and parts of each
// kind the layers sheet knows, and of none.
class SmallModel : public Drawing {
  protected:
    void SetUp() override {
        testing::ModelFixture f;
        f.Add(1, "wall", {0, 0, 0}, {3000, 1000, 200});
        f.Add(2, "wall", {0, 0, 2000}, {200, 1000, 4000});
        f.Add(3, "", {1000, 0, 1000}, {1200, 300, 1200});       // an element without a kind
        f.Add(4, "other", {1500, 0, 1000}, {1700, 300, 1200});  // one of kind "other"
        f.Add(5, "beam", {2000, 0, 1000}, {2200, 300, 1200});   // a kind the sheet does not know
        f.Add(6, "wall", {2500, 0, 1000}, {2700, 300, 1200}).InList = false;  // a mesh without an element
        screen.Package.Write("elements.json", f.ElementsJson());
        screen.Package.Write("model.glb", f.Glb());
        Boot();
    }
    // The parts shown, by element id (0: the mesh without one).
    std::vector<int> Shown() const {
        std::vector<engine::MeshRenderer*> rs;
        app->ModelRoot()->GetComponentsInChildren<engine::MeshRenderer>(rs, true);
        std::vector<int> out;
        for (auto* r : rs) {
            if (!r->Enabled()) continue;
            const core::ElementPtr e = app->Bundle()->ElementFor(&r->GetTransform());
            out.push_back(e ? e->Id : 0);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(SmallModel, CornerToCornerReadsTheDistanceInPlanAndInHeightAndAThirdTapStartsAgain) {
    Open();
    ASSERT_TRUE(screen.Tap("Mål"));
    EXPECT_TRUE(screen.Expect("Trykk to hjørner for å måle mellom dem."));
    EXPECT_FALSE(screen.Shows("Åpne i AR")) << "the dock gives way";
    TapOn({0, 0, 0});
    EXPECT_TRUE(screen.Expect("Første hjørne, snappet 0 mm fra trykket. Trykk det andre."));
    TapOn({-3, 1, 0});
    EXPECT_TRUE(screen.Expect("3162 mm mellom hjørnene"));
    EXPECT_EQ(drawing->MeasureText(), "3162 mm mellom hjørnene\ni plan 3000 mm · høyde 1000 mm");
    EXPECT_EQ(drawing->MeasurePoints().size(), 2u);
    // A third tap starts a new measurement from that point.
    TapOn({-3, 1, 0});
    EXPECT_EQ(drawing->MeasurePoints().size(), 1u);
    EXPECT_TRUE(screen.Expect("Første hjørne, snappet"));
    ASSERT_TRUE(screen.Tap("Tøm"));
    EXPECT_TRUE(drawing->MeasurePoints().empty());
    ASSERT_TRUE(screen.Tap("Ferdig"));
    EXPECT_FALSE(drawing->Measuring());
    EXPECT_TRUE(screen.Expect("Åpne i AR"));
}

TEST_F(SmallModel, TurningAnnetOffHidesThePartsWithoutAnElementOrAKind) {
    Open();
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    ASSERT_TRUE(screen.Tap("Lag"));
    ASSERT_TRUE(screen.Tap("Annet"));
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 5})) << "a kind the sheet does not know stays";
    EXPECT_FALSE(drawing->KindShown("other"));
    EXPECT_EQ(screen.ColourOf("av"), DrawingMode::Dim);
    EXPECT_TRUE(screen.LoggedContaining("[lag] other av — 3 deler"));
    ASSERT_TRUE(screen.Tap("Vegger"));
    EXPECT_EQ(Shown(), (std::vector<int>{5}));
    ASSERT_TRUE(screen.Tap("Vegger"));
    ASSERT_TRUE(screen.Tap("Annet"));
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // The error row only tells what is missing.
    ASSERT_TRUE(screen.Tap("Vis feil"));
    EXPECT_TRUE(screen.Expect("Ingen feil registrert ennå. Skannet som finner dem er ikke bygget."));
    // A tap on the sheet beside its rows (right of its heading) closes it.
    Drag(glm::vec2(350, 400 - 30) * Scale(), {});
    EXPECT_FALSE(drawing->LayersShowing());
}

TEST_F(SmallModel, AHiddenKindCannotBeTapped) {
    Open();
    ASSERT_TRUE(screen.Tap("Lag"));
    ASSERT_TRUE(screen.Tap("Vegger"));
    drawing->HideLayers();
    ASSERT_TRUE(screen.Tap("Mål"));
    TapOn({0, 0, 0});
    EXPECT_TRUE(drawing->MeasurePoints().empty());
    EXPECT_TRUE(screen.Expect("Trykk på selve bygget."));
}

}  // namespace
}  // namespace tommerly::app
