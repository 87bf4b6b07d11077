// The check screen driven as a user drives it: the phone is held at a place, buttons are tapped at their
// centres, numbers are typed as keystrokes, and what the screen shows is read from the canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/checking/check_session.h"
#include "app/placement/placement_flow.h"
#include "app/screens/check/check_ui.h"
#include "app/screens/check/screen_driver.h"
#include "app/screens/drawing/drawing_mode.h"
#include "app/screens/scope/scope_ui.h"
#include "app/shell/app_root.h"
#include "app/shell/scene_bootstrap.h"
#include "app/storage/local_store.h"
#include "app/support/app_harness.h"
#include "app/support/model_fixture.h"
#include "core/checking/tolerances.h"
#include "core/pricing/price_list.h"
#include "core/storage/ndjson.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {
namespace {

using engine::LogLevel;
using Step = PlacementFlow::Step;
using testing::AppHarness;
using testing::ModelFixture;
using testing::ScreenDriver;

// Four walls round a 2.4 m × 4.2 m floor (the south one 2400 wide, with a stated size), and beside them a box
// of another kind without one.
ModelFixture House() {
    ModelFixture f;
    f.Add(1, "wall", {0, 0, 0}, {2400, 2500, 200}).Spec = {
        {"family", "Yttervegg"}, {"length", 2400}, {"height", 2500}};
    f.Add(2, "wall", {0, 0, 4000}, {2400, 2500, 4200}).Spec = {{"length", 2400}, {"height", 2500}};
    f.Add(3, "wall", {0, 0, 200}, {200, 2500, 4000}).Spec = {{"length", 3800}, {"height", 2500}};
    f.Add(4, "wall", {2200, 0, 200}, {2400, 2500, 4000}).Spec = {{"length", 3800}, {"height", 2500}};
    f.Add(5, "other", {3000, 0, 1500}, {3800, 300, 2700});  // beside the house
    return f;
}

// File millimetres to the model's metres (x mirrored).
glm::vec3 Model(double x, double y, double z) {
    return {static_cast<float>(-x / 1000), static_cast<float>(y / 1000), static_cast<float>(z / 1000)};
}

class CheckScreen : public ::testing::Test {
  protected:
    CheckScreen() : screen(*h.World, h.Platform) {
        const ModelFixture f = House();
        h.Package.Write("elements.json", f.ElementsJson());
        h.Package.Write("model.glb", f.Glb());
    }
    ~CheckScreen() override { h.World.reset(); }

    void Boot() {
        app = &h.Boot();
        ui = h.World->FindComponent<CheckUi>(true);
        flow = h.World->FindComponent<PlacementFlow>(true);
    }
    // Started as `--open` starts: past the home screen and the drawing, straight to the placement.
    void OpenInAr() { SceneBootstrap::StartInAr(*h.World); }
    void Load() {
        Boot();
        OpenInAr();
        ASSERT_TRUE(h.RunUntil([&] { return flow->Current() == Step::FirstCorner; }));
        h.Frames(1);
    }
    // The phone held 3 m in front of a model point, looking at it along +z.
    void HoldBefore(glm::vec3 p) {
        engine::Transform& cam = engine::Camera::Main(*h.World)->GetTransform();
        cam.SetPositionAndRotation(p - glm::vec3(0, 0, 3), glm::quat(1, 0, 0, 0));
        h.Frames(1);
    }
    // Both corners, each aimed (the point is guessed 3 m ahead: this site has no planes) and then set.
    void Place() {
        HoldBefore(flow->ModelPointA());
        ASSERT_TRUE(screen.Tap("Sikt punkt")) << screen.Screen();
        ASSERT_TRUE(screen.Tap("Sett ankerpunkt")) << screen.Screen();
        HoldBefore(flow->ModelPointB());
        ASSERT_TRUE(screen.Tap("Sikt punkt"));
        ASSERT_TRUE(screen.Tap("Sett ankerpunkt"));
        ASSERT_EQ(flow->Current(), Step::Placed) << screen.Screen();
        LookAway();
    }
    // The phone turned away from the house, at the sky beyond the site: nothing to select.
    void LookAway() {
        engine::Transform& cam = engine::Camera::Main(*h.World)->GetTransform();
        cam.SetPositionAndRotation({-1.2f, 1.25f, -10},
                                   glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
        h.Frames(1);
    }
    // Aims at an element long enough for the picker to settle on it.
    void AimAt(glm::vec3 p) {
        HoldBefore(p);
        h.Frames(8);
    }
    // A worker on the bundled project, chosen with the role chip; the project is opened as the home screen
    // would open it.
    void WorkerOnTheProject() {
        while (app->PersonaLabel() != "Arbeider")
            ASSERT_TRUE(screen.Tap("DEV \u00B7 " + app->PersonaLabel()));
        ASSERT_FALSE(app->EnterHouse(app->Dev().Linbakken, nullptr));
    }
    // On the south wall (2400 × 2500), "2400" typed into its card; then the aim drifts onto the box beside
    // the house and stays there long enough for the picker to settle on it.
    void TypeOnTheWallThenDrift() {
        AimAt(Model(1200, 1250, 0));
        ASSERT_EQ(Text("Card/Label"), "Yttervegg");
        screen.TapOn(*screen.Find("Card/Measured"));
        screen.Type("2400");
        AimAt(Model(3400, 150, 1500));
    }
    void ClearField() {
        for (int i = 0; i < 12; ++i)
            screen.Key(static_cast<int>(engine::Key::Backspace));
    }
    bool Shows(std::string_view path) const {
        engine::GameObject* o = screen.Find(path);
        return o && o->ActiveInHierarchy();
    }
    std::string Text(std::string_view path) const {
        engine::GameObject* o = screen.Find(path);
        const auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
        return t ? t->Content : "<none>";
    }
    glm::vec4 Colour(std::string_view part) const {
        const engine::Text* t = screen.TextContaining(part);
        return t ? t->Color : glm::vec4(-1);
    }
    // The colour of the text that reads exactly `s`.
    glm::vec4 ColourOf(std::string_view s) const {
        const engine::Text* t = screen.TextIs(s);
        return t ? t->Color : glm::vec4(-1);
    }

    AppHarness h;
    ScreenDriver screen;
    AppRoot* app = nullptr;
    CheckUi* ui = nullptr;
    PlacementFlow* flow = nullptr;
};

TEST_F(CheckScreen, BuildsItsRegionsInOrderAndShowsTheControlsOnceLoaded) {
    Boot();
    std::vector<std::string> names;
    for (const auto& c : screen.Canvas()->Children())
        names.push_back(c->Name());
    const std::vector<std::string> regions = {"TopBar",   "Reticle",     "HintPanel", "Label",
                                              "Card",     "PlaceBar",    "AdjustBar", "Button Kontroller",
                                              "RoleChip", "Button Logg", "Log",       "Launch"};
    // The check screen's own regions in their order; the other screens' roots lie between them, and the log
    // panel and then the launch card draw over the feature tabs.
    std::vector<std::string> own;
    for (const std::string& n : names)
        if (std::find(regions.begin(), regions.end(), n) != regions.end()) own.push_back(n);
    EXPECT_EQ(own, regions);
    const auto at = [&](const std::string& n) {
        return std::find(names.begin(), names.end(), n) - names.begin();
    };
    EXPECT_LT(at("Tabs"), at("Log"));
    EXPECT_LT(at("Log"), at("Launch"));

    // Before the first frame: the launch card, and the check controls hidden.
    EXPECT_TRUE(Shows("Launch"));
    EXPECT_FALSE(Shows("Reticle"));
    EXPECT_FALSE(Shows("PlaceBar"));
    EXPECT_FALSE(Shows("Card"));
    EXPECT_FALSE(Shows("Log"));

    // Opened in AR at start, the controls follow the placement once the model has loaded.
    OpenInAr();
    ASSERT_TRUE(h.RunUntil([&] { return flow->Current() == Step::FirstCorner; }));
    h.Frames(1);
    EXPECT_FALSE(Shows("Launch"));
    EXPECT_TRUE(Shows("Reticle"));
    EXPECT_TRUE(screen.Button("Sikt punkt")) << screen.Screen();
    EXPECT_TRUE(screen.Button("Start på nytt"));
    EXPECT_FALSE(screen.Button("Sikt på nytt"));
    EXPECT_FALSE(screen.Button("Snu 180°"));
    EXPECT_TRUE(screen.TextContaining("Velg første ankerpunkt."));
    EXPECT_EQ(Colour("ikke plassert"), palette::CameraDim);
    EXPECT_EQ(Colour("Alt er sendt"), palette::CameraDim);
    EXPECT_TRUE(screen.Button("DEV \u00B7 Firma"));

    // The top bar's back button shows the drawing, which hides the check controls.
    ASSERT_TRUE(screen.Tap("\u2039"));
    EXPECT_TRUE(h.World->FindComponent<DrawingMode>(true)->IsOn());
    EXPECT_FALSE(Shows("Reticle"));
}

TEST_F(CheckScreen, PlacementBarOffersAimAgainOnlyWhileAPointWaitsAndTurningOncePlaced) {
    Load();
    struct Expect {
        const char* Situation;
        bool Action, AimAgain, Flip, Restart;
    };
    const auto check = [&](const Expect& e) {
        EXPECT_EQ(bool(screen.Button("Sikt punkt") || screen.Button("Sett ankerpunkt")), e.Action)
            << e.Situation;
        EXPECT_EQ(bool(screen.Button("Sikt på nytt")), e.AimAgain) << e.Situation;
        EXPECT_EQ(bool(screen.Button("Snu 180°")), e.Flip) << e.Situation;
        EXPECT_EQ(bool(screen.Button("Start på nytt")), e.Restart) << e.Situation;
    };
    // The left button of the bar and the right one lie side by side inside it, whichever pair shows.
    const auto rect = [&](std::string_view path) {
        return screen.Find(path)->GetComponent<engine::RectTransform>()->CanvasRect();
    };
    const engine::UiRect bar = rect("PlaceBar");
    for (const char* left : {"PlaceBar/Button Sikt punkt", "PlaceBar/Button Snu 180°"})
        for (const char* right : {"PlaceBar/Button Sikt på nytt", "PlaceBar/Button Start på nytt"}) {
            const engine::UiRect l = rect(left), r = rect(right);
            EXPECT_TRUE(l.Intersect(r).Empty()) << left << " overlaps " << right;
            EXPECT_EQ(bar.Intersect(l), l) << left;
            EXPECT_EQ(bar.Intersect(r), r) << right;
        }

    HoldBefore(flow->ModelPointA());
    check({"first corner, nothing aimed", true, false, false, true});
    ASSERT_TRUE(screen.Tap("Sikt punkt"));
    check({"first corner, a point aimed", true, true, false, false});
    EXPECT_TRUE(screen.Button("Sett ankerpunkt"));
    ASSERT_TRUE(screen.Tap("Sikt på nytt"));
    check({"aimed again", true, false, false, true});
    ASSERT_TRUE(screen.Tap("Sikt punkt"));
    ASSERT_TRUE(screen.Tap("Sett ankerpunkt"));
    check({"second corner, nothing aimed", true, false, false, true});
    EXPECT_TRUE(screen.TextContaining(" m fra første punkt")) << screen.Screen();

    HoldBefore(flow->ModelPointB());
    ASSERT_TRUE(screen.Tap("Sikt punkt"));
    check({"second corner, a point aimed", true, true, false, false});
    ASSERT_TRUE(screen.Tap("Sett ankerpunkt"));
    ASSERT_EQ(flow->Current(), Step::Placed);
    LookAway();
    check({"placed", false, false, true, true});
    EXPECT_FALSE(screen.TextContaining(" m fra første punkt"));
    // Aiming at nothing of the model, the top bar gives the uncertainty at the anchor, not "ikke plassert".
    EXPECT_FALSE(screen.TextContaining("ikke plassert")) << screen.Screen();
    EXPECT_TRUE(screen.TextContaining("\u00B1")) << screen.Screen();

    // The adjustment bar comes with the placed model, and leaves the reticle in the middle uncovered: the
    // person aims with it while the bar is open. "Skjul" and "Kontroller" take turns.
    EXPECT_TRUE(Shows("AdjustBar"));
    EXPECT_TRUE(Shows("Reticle"));
    const engine::UiRect adjustBar =
        screen.Find("AdjustBar")->GetComponent<engine::RectTransform>()->CanvasRect();
    const engine::UiRect reticle =
        screen.Find("Reticle")->GetComponent<engine::RectTransform>()->CanvasRect();
    EXPECT_TRUE(adjustBar.Intersect(reticle).Empty())
        << "bar y " << adjustBar.Min.y << "–" << adjustBar.Max.y << ", reticle y " << reticle.Min.y << "–"
        << reticle.Max.y;
    EXPECT_FALSE(Shows("Button Kontroller"));
    ASSERT_TRUE(screen.Tap("Skjul"));
    EXPECT_FALSE(Shows("AdjustBar"));
    EXPECT_TRUE(Shows("Button Kontroller"));
    ASSERT_TRUE(screen.Tap("Kontroller"));
    EXPECT_TRUE(Shows("AdjustBar"));

    // Starting over goes back to the first corner and hides the model.
    ASSERT_TRUE(screen.Tap("Start på nytt"));
    EXPECT_EQ(flow->Current(), Step::FirstCorner);
    check({"started over", true, false, false, true});
    EXPECT_FALSE(Shows("AdjustBar"));
}

// The prompt is typed into straight away: it opens with its field focused and the value selected, keeps the
// focus after a refusal, and the refusal's hint goes once a value is applied.
TEST_F(CheckScreen, TheStepPromptTakesTypingAtOnceAndAgainAfterARefusal) {
    Load();
    Place();
    const std::string before = Text("Label");
    ASSERT_TRUE(screen.Tap("10 mm")) << screen.Screen();
    auto* field = screen.Find("Ask/Card/Field")->GetComponent<engine::InputField>();
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->IsFocused());
    EXPECT_TRUE(field->AllSelected());
    screen.Type("1000001");  // over the selected "10"
    EXPECT_EQ(field->GetText(), "1000001");
    ASSERT_TRUE(screen.Tap("Bruk"));
    EXPECT_EQ(Text("Label"), "1000001 mm er så stort at tallene mister presisjon. Plasser på nytt i stedet.");
    ASSERT_TRUE(Shows("Ask"));
    field = screen.Find("Ask/Card/Field")->GetComponent<engine::InputField>();
    EXPECT_TRUE(field->IsFocused()) << "the refusal leaves the field ready for the next try";
    EXPECT_TRUE(field->AllSelected());
    screen.Type("25");
    EXPECT_EQ(field->GetText(), "25");
    ASSERT_TRUE(screen.Tap("Bruk"));
    EXPECT_FALSE(Shows("Ask"));
    EXPECT_TRUE(screen.Button("25 mm"));
    EXPECT_FALSE(screen.TextContaining("er så stort")) << screen.Screen();
    EXPECT_EQ(Text("Label"), before);
}

TEST_F(CheckScreen, StepPromptKeepsItsLimitsAndSaysWhyARefusedValueIsRefused) {
    Load();
    Place();
    ASSERT_TRUE(screen.Tap("10 mm")) << screen.Screen();
    ASSERT_TRUE(Shows("Ask"));
    EXPECT_TRUE(screen.TextContaining("Hvor langt flytter ett trykk?"));
    EXPECT_TRUE(screen.TextContaining("Minst 0,1 mm."));

    struct Case {
        const char* Typed;
        const char* Refusal;  // null: accepted
        const char* Step;     // the step button afterwards
    };
    const Case cases[] = {
        {"0,05", "0,05 mm er finere enn AR klarer å uttrykke. Minst 0,1 mm.", nullptr},
        {"abc", "Skjønte ikke tallet. Skriv for eksempel 3480 eller 0,1.", nullptr},
        {"1000001", "1000001 mm er så stort at tallene mister presisjon. Plasser på nytt i stedet.", nullptr},
        {"", "Skjønte ikke tallet. Skriv for eksempel 3480 eller 0,1.", nullptr},
        {"0,1", nullptr, "0,1 mm"},
        {"1000000", nullptr, "1000000 mm"},
        {"2,5", nullptr, "2,5 mm"},
    };
    std::string step = "10 mm";
    for (const Case& c : cases) {
        if (!Shows("Ask")) {
            ASSERT_TRUE(screen.Tap(step)) << c.Typed;
        }
        screen.TapOn(*screen.Find("Ask/Card/Field"));
        ClearField();
        screen.Type(c.Typed);
        ASSERT_TRUE(screen.Tap("Bruk")) << c.Typed;
        if (c.Refusal) {
            EXPECT_TRUE(Shows("Ask")) << c.Typed;
            EXPECT_EQ(Text("Label"), c.Refusal) << c.Typed;  // the hint
            EXPECT_EQ(Colour(c.Refusal), palette::Bad) << c.Typed;
        } else {
            EXPECT_FALSE(Shows("Ask")) << c.Typed;
            step = c.Step;
            EXPECT_TRUE(screen.Button(step)) << c.Typed << "\n" << screen.Screen();
        }
    }

    // A tap beside the card closes the prompt; so does the back key.
    ASSERT_TRUE(screen.Tap(step));
    screen.TapAt({195, 820});
    EXPECT_FALSE(Shows("Ask"));
    ASSERT_TRUE(screen.Tap(step));
    EXPECT_TRUE(ui->TryBack());
    h.Frames(1);
    EXPECT_FALSE(Shows("Ask"));
    EXPECT_FALSE(ui->TryBack());
    // The hint, brought over the prompt's veil for its refusals, is back in its place under the card.
    h.Frames(1);
    const auto& children = screen.Canvas()->Children();
    EXPECT_EQ(children[1]->Name(), "Reticle");
    EXPECT_EQ(children[2]->Name(), "HintPanel");
    EXPECT_EQ(children[3]->Name(), "Label");
    EXPECT_EQ(children[4]->Name(), "Card");
}

TEST_F(CheckScreen, DirectionPadMovesTheModelAlongTheGroundAsSeenFromThePhone) {
    Load();
    Place();  // ends with the phone turned away from the house, looking along −z
    const engine::Transform& model = app->ModelRoot()->GetTransform();
    const glm::vec3 placed = model.Position();
    const auto moved = [&](const char* button) {
        const glm::vec3 before = model.Position();
        // The pad's own buttons, not the corner columns' arrows.
        engine::GameObject* b = screen.Find(std::string("AdjustBar/Button ") + button);
        EXPECT_TRUE(b && b->ActiveInHierarchy()) << button;
        if (b) screen.TapOn(*b);
        return model.Position() - before;
    };
    struct Case {
        const char* Button;
        glm::vec3 Metres;
    };
    const Case cases[] = {
        {"\u25B2", {0, 0, -0.01f}},  // away from the viewer
        {"\u25BC", {0, 0, 0.01f}},
        {"\u25B6", {-0.01f, 0, 0}},  // the phone's right
        {"\u25C0", {0.01f, 0, 0}},
    };
    for (const Case& c : cases) {
        const glm::vec3 d = moved(c.Button);
        EXPECT_NEAR(d.x, c.Metres.x, 1e-4f) << c.Button;
        EXPECT_NEAR(d.y, 0, 1e-4f) << c.Button;
        EXPECT_NEAR(d.z, c.Metres.z, 1e-4f) << c.Button;
    }
    // With the phone pointing straight down there is no "away": nothing moves.
    engine::Camera::Main(*h.World)->GetTransform().SetRotation(
        glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
    h.Frames(1);
    EXPECT_LT(glm::length(moved("\u25B2")), 1e-6f);
    // "Nullstill alle justeringer" puts it back where the placement put it.
    LookAway();
    moved("\u25B2");
    const glm::quat level = model.Rotation();
    screen.TapOn(*screen.Find("AdjustBar/Corner A/Button \u25B2"));  // corner A raised: the model tilts
    EXPECT_LT(std::abs(glm::dot(model.Rotation(), level)), 1 - 1e-9f);
    ASSERT_TRUE(screen.Tap("Nullstill alle justeringer"));
    EXPECT_LT(glm::length(model.Position() - placed), 1e-5f);
    EXPECT_NEAR(std::abs(glm::dot(model.Rotation(), level)), 1, 1e-6f);
}

TEST_F(CheckScreen, LogPanelKeepsTheLast26LinesAndOpensOnAnError) {
    Load();
    engine::Log& log = h.Platform.Log;
    for (int i = 1; i <= 27; ++i)
        log.Info("[Tommerly] linje " + std::to_string(i));
    const std::string text = Text("Log/Label");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25) << text;
    EXPECT_EQ(text.find("   linje 1\n"), std::string::npos);
    EXPECT_NE(text.find("   linje 2\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("   linje 27"));

    log.Warning("[Tommerly] en advarsel");
    EXPECT_FALSE(Shows("Log"));
    EXPECT_TRUE(Text("Log/Label").ends_with(" ? en advarsel"));
    log.Error("[Tommerly] en feil");
    EXPECT_TRUE(Shows("Log"));
    EXPECT_TRUE(Text("Log/Label").ends_with("!! en feil"));
    // On top of everything the screen has.
    EXPECT_GT(screen.Canvas()->FindChild("Log")->GetTransform().SiblingIndex(),
              screen.Canvas()->FindChild("Launch")->GetTransform().SiblingIndex());

    ASSERT_TRUE(screen.Tap("Lukk"));
    EXPECT_FALSE(Shows("Log"));
    ASSERT_TRUE(screen.Tap("Logg"));
    EXPECT_TRUE(Shows("Log"));
    EXPECT_TRUE(ui->TryBack());
    h.Frames(1);
    EXPECT_FALSE(Shows("Log"));
}

TEST_F(CheckScreen, AStalledLaunchOpensTheLogOnceAndNotAgainAfterTheUserClosedIt) {
    // One wall only: the model loads but cannot be placed, so the launch card stays up.
    ModelFixture f;
    f.Add(1, "wall", {0, 0, 0}, {2400, 2500, 200});
    h.Package.Write("elements.json", f.ElementsJson());
    h.Package.Write("model.glb", f.Glb());
    Boot();
    OpenInAr();
    ASSERT_TRUE(h.RunUntil([&] { return app->Stage() == "klar"; }));
    ASSERT_TRUE(Shows("Launch"));
    EXPECT_FALSE(Shows("Log"));
    h.Frames(8 * 60 + 2);
    EXPECT_TRUE(Shows("Log")) << "8 s unattended";

    ASSERT_TRUE(screen.Tap("Lukk"));
    h.Frames(20 * 60);
    EXPECT_FALSE(Shows("Log")) << "dismissed once, a later stall stays quiet";
    h.Platform.Log.Error("[Tommerly] noe gikk galt");
    EXPECT_TRUE(Shows("Log")) << "an error still opens it";
}

TEST_F(CheckScreen, CardShowsTheSizeToleranceAndTheGradedDeviation) {
    Load();
    Place();
    WorkerOnTheProject();
    AimAt(Model(1200, 1250, 0));
    ASSERT_TRUE(Shows("Card")) << screen.Screen();
    EXPECT_FALSE(Shows("PlaceBar"));
    EXPECT_FALSE(Shows("AdjustBar"));
    EXPECT_EQ(Text("Card/Label"), "Yttervegg");
    EXPECT_TRUE(screen.TextContaining("2400 \u00D7 2500"));
    EXPECT_TRUE(
        screen.TextContaining("fra leverandør · toleranse ±10 mm · " + core::Tolerances::Get("lodd")->HowNo));
    EXPECT_EQ(ColourOf("\u2014"), palette::CameraDim);

    // The measured value is typed (with a decimal comma or a point) and graded by the wall's ±10 mm.
    const struct {
        const char* Typed;
        const char* Deviation;
        glm::vec4 Colour;
    } cases[] = {
        {"2400,5", "+0,5 mm", palette::Ok},
        {"2389.5", "\u221210,5 mm", palette::CameraTimber},
        {"2411", "+11 mm", palette::CameraTimber},
        {"2421", "+21 mm", palette::Bad},
        {"2400", "0 mm", palette::Ok},
    };
    screen.TapOn(*screen.Find("Card/Measured"));
    for (const auto& c : cases) {
        ClearField();
        screen.Type(c.Typed);
        ASSERT_TRUE(screen.TextIs(c.Deviation)) << c.Typed << "\n" << screen.Screen();
        EXPECT_EQ(ColourOf(c.Deviation), c.Colour) << c.Typed;
    }
    // Emptying the field shows the dash and leaves the hint.
    const std::string hint = Text("Label");
    ClearField();
    EXPECT_EQ(ColourOf("\u2014"), palette::CameraDim);
    EXPECT_EQ(Text("Label"), hint);

    // An element without a stated size: its two largest model dimensions, measured in the model.
    AimAt(Model(3400, 150, 1500));
    ASSERT_TRUE(screen.TextContaining("1200 \u00D7 800")) << screen.Screen();
    EXPECT_TRUE(screen.TextContaining("målt i modellen"));
    EXPECT_FALSE(screen.TextContaining("toleranse"));
    screen.TapOn(*screen.Find("Card/Measured"));
    screen.Type("1200");
    EXPECT_EQ(Text("Label"), "Ingen prosjektert verdi å sammenligne mot");
}

TEST_F(CheckScreen, AVerdictGoesToTheOutboxFileAndTheProjectLogAndIsReadBackAtTheNextStart) {
    Load();
    Place();
    WorkerOnTheProject();
    AimAt(Model(1200, 1250, 0));
    screen.TapOn(*screen.Find("Card/Measured"));
    screen.Type("2400,5");
    ASSERT_TRUE(screen.Tap("Godkjent"));
    EXPECT_EQ(Text("Label"), "Godkjent lagret");
    EXPECT_EQ(Colour("Godkjent lagret"), palette::Ok);
    EXPECT_FALSE(Shows("Card"));
    ASSERT_TRUE(screen.TextContaining("Ikke sendt: 1")) << screen.Screen();
    EXPECT_EQ(Colour("Ikke sendt: 1"), palette::CameraTimber);

    // Both files hold the new line: the outbox entry carries it as its payload.
    const std::string logLine = h.Data.Read("vezaraz/prosjekt/361580/log.ndjson");
    const auto observation = core::Ndjson::ParseObservation(logLine.substr(0, logLine.find('\n')));
    ASSERT_TRUE(observation) << logLine;
    EXPECT_EQ(observation->Verdict, core::Verdict::Godkjent);
    EXPECT_EQ(observation->MeasuredMm, 2400.5);
    EXPECT_EQ(observation->ElementId, 1);
    EXPECT_EQ(observation->Who, "Demo Arbeider");
    const std::string outbox = h.Data.Read("vezaraz/outbox.ndjson");
    ASSERT_EQ(std::count(outbox.begin(), outbox.end(), '\n'), 1) << outbox;
    const auto entry = core::Ndjson::ParseOutbox(outbox.substr(0, outbox.size() - 1));
    ASSERT_TRUE(entry) << outbox;
    EXPECT_EQ(entry->Kind, "observation");
    EXPECT_EQ(entry->Payload.value_or("") + "\n", logLine);
    EXPECT_EQ(entry->ProjectId, "361580");
    EXPECT_EQ(entry->Id.size(), 32u);
    EXPECT_EQ(entry->Id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(entry->CreatedAt.OffsetMinutes(), 0);  // outbox entries carry UTC

    // The next start on the same data folder reads both back.
    AppHarness again;
    again.Platform.DataFolder = h.Data.Path();
    const ModelFixture f = House();
    again.Package.Write("elements.json", f.ElementsJson());
    again.Package.Write("model.glb", f.Glb());
    AppRoot& second = again.Boot();
    again.Frames(2);
    EXPECT_TRUE(again.Logged("[Tommerly] logg 361580: 1 lest", LogLevel::Info));
    EXPECT_EQ(second.ObservationLog().Entries().size(), 1u);
    ScreenDriver secondScreen(*again.World, again.Platform);
    EXPECT_TRUE(secondScreen.TextContaining("Ikke sendt: 1")) << secondScreen.Screen();
    again.World.reset();
}

// The scene works on version 2 of the model, whose table moved the south wall: its approval on version 1
// no longer counts and its card says why. The box beside the house, kept but tagged, says it moved; carried
// unchanged, it says nothing of the table.
TEST_F(CheckScreen, TheCardSaysWhyAVerdictOfAnEarlierVersionNoLongerCountsOrMoved) {
    Load();
    Place();
    WorkerOnTheProject();
    auto* session = h.World->FindComponent<CheckSession>(true);
    const auto row = [](int32_t id, core::Carry c, std::string reason) {
        core::MigrationRow r;
        r.ElementId = id;
        r.Was = core::Verdict::Godkjent;
        r.Outcome = c;
        r.ReasonNo = std::move(reason);
        return r;
    };
    for (const int32_t id : {1, 5}) {
        core::Observation o;
        o.ElementId = id;
        o.Verdict = core::Verdict::Godkjent;
        o.ModelVersion = "1";
        o.At = h.Platform.Clock.Now();
        ASSERT_EQ(app->Work().Record(o).Status, RecordStatus::Saved);
    }
    const glm::vec3 wall = Model(1200, 1250, 0), box = Model(3400, 150, 1500);
    const struct {
        core::Carry Box;
        const char* BoxReason;
        bool BoxSays;
    } cases[] = {
        {core::Carry::CarriedTagged, "Flyttet 3 mm — beholdt, men merket.", true},
        {core::Carry::Carried, "Uendret.", false},
    };
    for (const auto& c : cases) {
        // What the scene is built with when it opens version 2 (the tables kept with the package).
        session->ModelVersion = "2";
        session->Migrations = {{"2",
                                "1",
                                {row(1, core::Carry::Avventer, "Flyttet 12 mm — må kontrolleres på nytt."),
                                 row(5, c.Box, c.BoxReason)}}};
        AimAt(wall);
        ASSERT_TRUE(Shows("Card")) << screen.Screen();
        EXPECT_EQ(Text("Card/Label"), "Yttervegg");
        EXPECT_TRUE(screen.TextContaining("Flyttet 12 mm — må kontrolleres på nytt.")) << screen.Screen();
        AimAt(box);
        ASSERT_TRUE(Shows("Card")) << screen.Screen();
        EXPECT_EQ(bool(screen.TextContaining(c.BoxReason)), c.BoxSays) << screen.Screen();
        EXPECT_FALSE(screen.TextContaining("Flyttet 12 mm")) << screen.Screen();
    }
}

TEST_F(CheckScreen, AValueTypedWhileTheAimDriftsIsRecordedOnTheElementWhoseCardWasShown) {
    Load();
    Place();
    WorkerOnTheProject();
    TypeOnTheWallThenDrift();
    // The card is still the wall's, and the rest of the value is graded against the wall.
    EXPECT_EQ(Text("Card/Label"), "Yttervegg");
    EXPECT_TRUE(screen.TextContaining("2400 \u00D7 2500")) << screen.Screen();
    EXPECT_FALSE(screen.TextContaining("1200 \u00D7 800"));
    screen.Type(",5");
    EXPECT_EQ(ColourOf("+0,5 mm"), palette::Ok) << screen.Screen();
    ASSERT_TRUE(screen.Tap("Godkjent"));
    EXPECT_EQ(Text("Label"), "Godkjent lagret");
    ASSERT_EQ(app->ObservationLog().Entries().size(), 1u);
    const core::Observation& o = *app->ObservationLog().Entries().front();
    EXPECT_EQ(o.ElementId, 1);
    EXPECT_EQ(o.MeasuredMm, 2400.5);
    // Recorded, the card lets go: it opens for what the phone aims at now.
    EXPECT_TRUE(screen.TextContaining("1200 \u00D7 800")) << screen.Screen();
    EXPECT_EQ(screen.Find("Card/Measured")->GetComponent<engine::InputField>()->GetText(), "");
}

TEST_F(CheckScreen, EmptyingTheFieldLetsTheCardFollowTheAimAgainUntilSomethingIsTyped) {
    Load();
    Place();
    WorkerOnTheProject();
    TypeOnTheWallThenDrift();
    EXPECT_EQ(Text("Card/Label"), "Yttervegg");
    ClearField();
    EXPECT_TRUE(screen.TextContaining("1200 \u00D7 800")) << screen.Screen();
    EXPECT_NE(Text("Card/Label"), "Yttervegg");
    // The emptied field keeps the focus but holds nothing: the card goes on following the aim.
    AimAt(Model(1200, 1250, 0));
    EXPECT_EQ(Text("Card/Label"), "Yttervegg");
    // Typed into again, it holds once more.
    screen.Type("24");
    AimAt(Model(3400, 150, 1500));
    EXPECT_EQ(Text("Card/Label"), "Yttervegg");
    EXPECT_TRUE(app->ObservationLog().Entries().empty());
}

// Over the camera picture the chip and "Logg" are filled, and every persona's label fits the chip on one
// line.
TEST_F(CheckScreen, TheRoleChipHoldsEveryPersonaOverAFill) {
    Load();
    engine::GameObject* chip = screen.Find("RoleChip");
    ASSERT_TRUE(chip);
    const float width = chip->GetComponent<engine::RectTransform>()->CanvasRect().Size().x;
    for (const engine::GameObject* o : {chip, screen.Find("Button Logg")}) {
        ASSERT_TRUE(o);
        EXPECT_EQ(o->GetComponent<engine::Image>()->Color.a, palette::CameraBar.a) << o->Name();
    }
    for (size_t i = 0; i < app->Dev().Personas.size(); ++i) {
        app->SetPersona(static_cast<int>(i));
        h.Frames(1);
        const engine::Text* label = screen.TextContaining("DEV \u00B7 ");
        ASSERT_TRUE(label) << screen.Screen();
        EXPECT_EQ(label->Content, "DEV \u00B7 " + app->PersonaLabel());
        EXPECT_LE(label->MeasureWidth(label->Content, 1) + 8, width) << label->Content;
    }
}

TEST_F(CheckScreen, ARefusedWriteIsSaidAndWritesNothing) {
    Load();
    Place();
    AimAt(Model(1200, 1250, 0));  // persona 0 on no project
    screen.TapOn(*screen.Find("Card/Measured"));
    screen.Type("2400");
    ASSERT_TRUE(screen.Tap("Avvik"));
    EXPECT_TRUE(h.Logged("[Tommerly] refused a write: not on a project", LogLevel::Warning));
    EXPECT_TRUE(Text("Label").starts_with("Ikke lagret")) << Text("Label");
    EXPECT_EQ(Colour("Ikke lagret"), palette::Bad);
    EXPECT_TRUE(screen.TextContaining("Alt er sendt"));
    EXPECT_EQ(app->Work().Unsent(), 0);
    EXPECT_FALSE(Shows("Log")) << "a refusal is a warning, not an error";
}

TEST_F(CheckScreen, AVerdictThatCouldNotBeWrittenIsNotCalledSaved) {
    Load();
    Place();
    WorkerOnTheProject();
    // The data folder turns into a file: nothing can be written under it any more.
    h.Data.Write("fil", "ikke en mappe");
    h.Platform.DataFolder = h.Data.File("fil");
    AimAt(Model(1200, 1250, 0));
    screen.TapOn(*screen.Find("Card/Measured"));
    screen.Type("2401");
    ASSERT_TRUE(screen.Tap("Godkjent"));
    EXPECT_EQ(Text("Label"), "Godkjent ble ikke lagret \u2014 telefonen kunne ikke skrive den. Se loggen.");
    EXPECT_FALSE(screen.TextContaining("Godkjent lagret"));
    EXPECT_TRUE(Shows("Log")) << "the write error opened it";
    EXPECT_TRUE(h.LoggedContaining("[Tommerly] kunne ikke lagre utboksen: "));
    // Nothing kept, in memory or on disk, so nothing shows as recorded that a restart would not find.
    EXPECT_EQ(app->ObservationLog().Entries().size(), 0u);
    EXPECT_EQ(app->Work().Unsent(), 0);
}

TEST_F(CheckScreen, TheWorkspaceAddsThePriceLineAndTheScopeSheetTheChecklistButton) {
    Load();
    // The log panel and then the launch card draw over whatever the other screens build.
    const auto& children = screen.Canvas()->Children();
    std::vector<std::string> last;
    for (const auto& c : children)
        if (c->Name() == "Log" || c->Name() == "Launch") last.push_back(c->Name());
    EXPECT_EQ(last, (std::vector<std::string>{"Log", "Launch"}));

    core::PriceList list;
    core::TilvalgOption insulation;
    insulation.Id = "iso";
    insulation.LabelNo = "Ekstra isolasjon";
    insulation.Kind = core::PriceKind::PerEnhet;
    insulation.Amount = 150;
    insulation.Quantity = core::Quantity::VeggArealM2;
    list.Options = {insulation};
    app->Work().UsePrices(list);
    app->Work().ToggleTilvalg("iso");
    Place();
    AimAt(Model(1200, 1250, 0));
    ASSERT_TRUE(Shows("Card"));
    const engine::Text* price = screen.TextContaining("Ekstra isolasjon");
    ASSERT_TRUE(price) << screen.Screen();
    EXPECT_TRUE(price->Content.ends_with(" kr \u2014 Ekstra isolasjon (6 m² brutto)")) << price->Content;
    EXPECT_EQ(price->Color, palette::CameraTimber);

    // "Sjekkliste her" only for someone on the open project who may record; it opens the scope sheet.
    EXPECT_FALSE(screen.Button("Sjekkliste her"));
    WorkerOnTheProject();
    ASSERT_TRUE(screen.Tap("Sjekkliste her")) << screen.Screen();
    const auto* scope = h.World->FindComponent<ScopeUi>(true);
    ASSERT_TRUE(scope);
    EXPECT_TRUE(scope->IsOpen());
    app->LeaveHouse();
    EXPECT_FALSE(screen.Button("Sjekkliste her"));
}

}  // namespace
}  // namespace tommerly::app
