#include "app/screens/scope/scope_ui.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/checking/check_session.h"
#include "app/model/element_bundle.h"
#include "app/model/element_picker.h"
#include "app/screens/check/check_ui.h"
#include "app/screens/kit/kit.h"
#include "app/screens/palette.h"
#include "app/shell/app_root.h"
#include "app/shell/scene_bootstrap.h"
#include "app/support/screen_harness.h"
#include "app/work/model_loader.h"
#include "core/model/element_index.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {
namespace {

using testing::ScreenHarness;

// The values are passed to SetPersona as plain numbers, so their order matters: Prosjektleder is 1
// and Arbeider is 3.
enum Persona { Firma = 0, Prosjektleder, Bas, Arbeider, Privat, Gjest, AnnetFirma };

// The scope sheet as the bootstrap wires it, on the real scene with the bundled house loaded, the project
// leader inside Linbakken 15 and a window of wall 11 selected.
class ScopeSheet : public ::testing::Test {
  protected:
    void SetUp() override {
        // The asset folder and the frozen clock are set before Boot, so the app starts on them and
        // not on the real time.
        h.Platform.PackageFolder = TOMMERLY_ASSETS_DIR;
        h.Platform.Clock.Freeze(
            core::DateTimeOffset::FromParts(2025, 6, 2, 7, 30, 0, core::TimeSpan::FromHours(2)));
        app = &h.Boot();
        SceneBootstrap::StartInAr(*h.World);  // as `--open` starts: the check screen in front
        bool ready = false;
        // `loaded` is declared after `ready`, so it is destroyed before the flag its handler
        // writes to.
        engine::Subscription loaded = app->Ready.Subscribe([&] { ready = true; });
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test goes on with a house
        // that never loaded.
        ASSERT_TRUE(h.RunUntil([&] { return ready; }));
        session = h.World->FindComponent<CheckSession>(true);
        scope = h.World->FindComponent<ScopeUi>(true);
        canvas = &h.World->FindComponent<CheckUi>(true)->CanvasTransform()->Object();
        // Counts the sheet's change signals beside the log's length, so a test can tell that a
        // repeated tap caused neither.
        scope->Changed.Add([this] { ++changed; });
        app->SetPersona(Prosjektleder);
        ASSERT_EQ(app->EnterHouse(app->Dev().Linbakken, nullptr), std::nullopt);
        window = Element("Vegg_11_Vindu_1");
        Select(window);
        h.Step();
    }

    // Takes the first element whose name matches exactly, upper and lower case included, and gives
    // null when there is none.
    core::ElementPtr Element(std::string_view name) const {
        for (const core::ElementPtr& e : app->Bundle()->Index()->All())
            if (e->Name == name) return e;
        return nullptr;
    }
    // Raises the picker's signal directly, so no touch has to hit the element in the 3D view. Null
    // means that nothing is selected.
    void Select(const core::ElementPtr& e) {
        h.World->FindComponent<ElementPicker>(true)->SelectionChanged.Raise(e, nullptr);
    }
    // A finger pressed at the centre of `o` in one frame and lifted in the next.
    void Press(const engine::GameObject& o) {
        PressAt(o.GetComponent<engine::RectTransform>()->CanvasRect().Center());
    }
    // A finger at a point of the canvas (units, y up).
    void PressAt(glm::vec2 at) {
        // Touches are given in pixels while rectangles are in canvas units; with a scale factor of
        // 2 the point (195, 694) becomes (390, 1388).
        const glm::vec2 px = at * canvas->GetComponent<engine::Canvas>()->ScaleFactor();
        // The press, the lift and the empty list each get a frame of their own. Without the last
        // one the lifted finger would still be in the input when the next press begins.
        h.Platform.Input.SetTouches({engine::Touch{0, px, {0, 0}, engine::TouchPhase::Began}});
        h.Step();
        h.Platform.Input.SetTouches({engine::Touch{0, px, {0, 0}, engine::TouchPhase::Ended}});
        h.Step();
        h.Platform.Input.SetTouches({});
        h.Step();
    }
    // The rows of an area ("r" or "q"), in order.
    std::vector<engine::GameObject*> Rows(engine::GameObject* area) const {
        std::vector<engine::GameObject*> out;
        // Rows already destroyed are passed over, so a count after the sheet has rebuilt an area
        // covers the new rows only. The pointers are borrowed; fetch them again after a tap that
        // may rebuild.
        for (const auto& c : area->Children())
            if (!c->IsDestroyed()) out.push_back(c.get());
        return out;
    }
    // The texts of a row, in building order.
    std::vector<std::string> TextsOf(const engine::GameObject& row) const {
        std::vector<engine::Text*> texts;
        row.GetComponentsInChildren<engine::Text>(texts, true);
        std::vector<std::string> out;
        for (const engine::Text* t : texts)
            out.push_back(t->Content);
        return out;
    }
    // Button "Bra" (0) or "Avvik" (1) of question row `q`.
    engine::GameObject& ButtonOf(int q, int which) const {
        int seen = 0;
        // Both buttons are named "b" and only their order tells them apart. `seen` goes up on a
        // name match only: for `which` 1 the first "b" compares 0 and moves on, the second
        // compares 1 and is returned. `q` must be a row that exists.
        for (const auto& c : Rows(scope->ItemsArea())[size_t(q)]->Children())
            if (c->Name() == "b" && seen++ == which) return *c;
        // A reference cannot be null, so a missing button throws, which gtest reports as a failure
        // of the running test.
        throw std::logic_error("no such button");
    }
    glm::vec4 FillOf(const engine::GameObject& o) const { return o.GetComponent<engine::Image>()->Color; }
    // The fill is the button's own image, but its text sits on a child, hence the search below the
    // object.
    glm::vec4 InkOf(const engine::GameObject& o) const {
        return o.GetComponentInChildren<engine::Text>(true)->Color;
    }
    // Tests compare this with a count taken before the press, so entries already in the log do not
    // disturb them.
    size_t Logged() const { return app->ObservationLog().Entries().size(); }

    // Declared first and so destroyed last: it holds the world that the raw pointers below point
    // into.
    ScreenHarness h;
    engine::GameObject* canvas = nullptr;
    AppRoot* app = nullptr;
    CheckSession* session = nullptr;
    ScopeUi* scope = nullptr;
    core::ElementPtr window;
    int changed = 0;
};

TEST_F(ScopeSheet, AWindowInAWallClimbsToItsOpeningWallRoomAndStorey) {
    ASSERT_TRUE(window);
    scope->OpenForCurrent();
    h.Step();
    ASSERT_TRUE(scope->IsOpen());
    EXPECT_EQ(scope->Title()->Content, "Vegg 11 Vindu 1");
    EXPECT_EQ(scope->Sub()->Content, "1190 × 1190 × 115 mm  ·  trykk et nivå");

    // Each rung shows its kind, its label and how many of its questions are answered. Nothing is
    // recorded yet, so the counts start at 0; the 11 is read from the window's name.
    const std::vector<std::vector<std::string>> rungs = {
        {"ELEMENT", "Vegg 11 Vindu 1", "0/2"}, {"ÅPNING", "Åpning", "0/4"},
        {"VEGG", "Veggelement 11", "0/4"},     {"ROM", "Rom", "0/2"},
        {"ETASJE", "1. etasje", "0/2"},
    };
    const auto rows = Rows(scope->LadderArea());
    ASSERT_EQ(rows.size(), rungs.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(TextsOf(*rows[i]), rungs[i]) << i;
    // The element itself is chosen at first.
    std::vector<engine::Text*> texts;
    rows[0]->GetComponentsInChildren<engine::Text>(texts, true);
    // Index 0 is the kind in capitals and index 1 the label, which shows by colour and weight that
    // the rung is chosen.
    EXPECT_EQ(texts[1]->Color, palette::Timber);
    EXPECT_EQ(texts[1]->Style, engine::FontStyle::Bold);
    // Emptied so that index 1 below is the second row's label and not one left over from the
    // first.
    texts.clear();
    rows[1]->GetComponentsInChildren<engine::Text>(texts, true);
    EXPECT_EQ(texts[1]->Color, palette::Ink);
    EXPECT_EQ(texts[1]->Style, engine::FontStyle::Normal);
    EXPECT_TRUE(h.Shows("Dimensjon som levert"));

    // The opening's four questions all show, the fourth and its buttons too.
    ASSERT_TRUE(h.Tap("Åpning"));
    EXPECT_EQ(scope->ChosenRung(), "apning");
    const std::vector<std::string> questions = {"Lysmål som levert", "Åpningen er i lodd og vater",
                                                "Avstivet i begge sider", "Bjelke over åpningen som levert"};
    const auto qs = Rows(scope->ItemsArea());
    ASSERT_EQ(qs.size(), 4u);
    for (size_t i = 0; i < qs.size(); ++i) {
        EXPECT_EQ(TextsOf(*qs[i])[0], questions[i]);
        // TextsOf reads a row's content wherever it lies; Shows also requires that it can be seen
        // on the screen.
        EXPECT_TRUE(h.Shows(questions[i])) << questions[i];
    }
    // A question with a requirement has it after "Krav:"; the fourth shows a plain instruction in
    // the same place.
    EXPECT_EQ(TextsOf(*qs[0])[1], "Krav: ± 5 mm · prosjektets toleranse");
    EXPECT_EQ(TextsOf(*qs[3])[1], "les elementnummeret");
    const engine::UiRect fourth = ButtonOf(3, 1).GetComponent<engine::RectTransform>()->CanvasRect();
    // Canvas y runs upwards from the bottom edge, so a lower edge above 0 means the button is not
    // cut off.
    EXPECT_GT(fourth.Min.y, 0) << "the fourth row's buttons stay on the screen";

    ASSERT_TRUE(h.Tap("Veggelement 11"));
    EXPECT_EQ(TextsOf(*Rows(scope->ItemsArea())[0])[0], "Stenderne står i lodd, begge retninger");
}

TEST_F(ScopeSheet, AnAnswerIsAScopedObservationAndASecondTapRecordsNothing) {
    scope->OpenForCurrent();
    ASSERT_TRUE(h.Tap("Åpning"));
    const size_t before = Logged();
    EXPECT_EQ(FillOf(ButtonOf(0, 0)), palette::Panel);
    EXPECT_EQ(InkOf(ButtonOf(0, 0)), palette::Dim);

    Press(ButtonOf(0, 0));  // "Bra" on "Lysmål som levert"
    ASSERT_EQ(Logged(), before + 1);
    const core::ObservationPtr o = app->ObservationLog().Entries().back();
    EXPECT_EQ(o->Scope, "apning");
    EXPECT_EQ(o->ScopeId, "Vegg_11_Vindu_1");
    EXPECT_EQ(o->ItemId, "Lysmål som levert");
    EXPECT_EQ(o->ScopeKey(), "apning:Vegg_11_Vindu_1|Lysmål som levert");
    EXPECT_EQ(o->Verdict, core::Verdict::Godkjent);
    EXPECT_EQ(o->Who, "Demo Leder");
    EXPECT_EQ(o->ElementId, 0);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(FillOf(ButtonOf(0, 0)), palette::Ok);
    EXPECT_EQ(InkOf(ButtonOf(0, 0)), palette::DeepGround);
    EXPECT_EQ(FillOf(ButtonOf(0, 1)), palette::Panel);
    EXPECT_TRUE(h.Expect("1/4"));

    Press(ButtonOf(0, 0));  // the lit button again
    EXPECT_EQ(Logged(), before + 1);
    EXPECT_EQ(changed, 1);

    Press(ButtonOf(0, 1));  // "Avvik" now: a second observation, and the newest counts
    ASSERT_EQ(Logged(), before + 2);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(session->VerdictAt("apning", "Vegg_11_Vindu_1", "Lysmål som levert"), core::Verdict::Avvik);
    EXPECT_EQ(FillOf(ButtonOf(0, 0)), palette::Panel);
    EXPECT_EQ(FillOf(ButtonOf(0, 1)), palette::Bad);
    EXPECT_EQ(InkOf(ButtonOf(0, 1)), palette::DeepGround);
    EXPECT_EQ(scope->AvvikCount(), 1);

    // The wall's questions are kept under the wall element's number.
    ASSERT_TRUE(h.Tap("Veggelement 11"));
    Press(ButtonOf(3, 0));
    EXPECT_EQ(app->ObservationLog().Entries().back()->ScopeKey(), "vegg:11|Vindsperre klemt i alle skjøter");
}

TEST_F(ScopeSheet, ADeadRungCannotBeChosenAndASelectionStartsAtTheElement) {
    const core::ElementPtr truss = [&] {
        for (const core::ElementPtr& e : app->Bundle()->Index()->All())
            if (e->Kind == "truss") return e;
        return core::ElementPtr();
    }();
    ASSERT_TRUE(truss);
    scope->OpenForCurrent();
    ASSERT_TRUE(h.Tap("Åpning"));
    Select(truss);
    // The opening rung was chosen just before, so this shows a real reset. Without that tap the
    // check would pass on the starting state.
    EXPECT_EQ(scope->ChosenRung(), "element");
    scope->OpenForCurrent();
    h.Step();
    const auto rows = Rows(scope->LadderArea());
    ASSERT_EQ(rows.size(), 4u);  // no opening rung
    // A dead rung has two texts and no count, and its note is joined to the label with a dash.
    EXPECT_EQ(TextsOf(*rows[1]),
              (std::vector<std::string>{"VEGG", "Ikke del av et veggelement  —  takstol"}));
    std::vector<engine::Text*> texts;
    rows[1]->GetComponentsInChildren<engine::Text>(texts, true);
    EXPECT_EQ(texts[1]->Color, palette::Dim);

    Press(*rows[1]);
    EXPECT_EQ(scope->ChosenRung(), "element");
    EXPECT_TRUE(scope->IsOpen()) << "a tap on a dead rung is not a tap beside the sheet";
}

TEST_F(ScopeSheet, TheSheetClosesOnLukkTheVeilTheSheetsEmptyPartsAndTheBackKey) {
    scope->OpenForCurrent();
    ASSERT_TRUE(h.Tap("Lukk"));
    EXPECT_FALSE(scope->IsOpen());

    scope->OpenForCurrent();
    h.Step();
    // The canvas is 390 by 844 units with y upwards. 844 - 150 = 694 lies above the sheet's top
    // edge at 530, and 195 is the middle across.
    PressAt({195, 844 - 150});  // the veil above the 530-unit sheet
    EXPECT_FALSE(scope->IsOpen());

    scope->OpenForCurrent();
    h.Step();
    Press(*scope->Title()->Object().Parent());  // the sheet beside its rows and buttons
    EXPECT_FALSE(scope->IsOpen());

    scope->OpenForCurrent();
    // Goes through the canvas's shared back handling, which must reach the open sheet and report
    // the key as used.
    EXPECT_TRUE(Kit::Of(*canvas).Back().TryBack());
    EXPECT_FALSE(scope->IsOpen());
    // Once closed, the sheet reports that it did not use the key.
    EXPECT_FALSE(scope->TryBack());
}

TEST_F(ScopeSheet, OnlySomeoneWhoMayRecordOnAnOpenProjectOpensIt) {
    app->SetPersona(Privat);  // re-enters as the show house's customer: no project
    scope->OpenForCurrent();
    EXPECT_FALSE(scope->IsOpen());
    app->SetPersona(Arbeider);  // on the project, may record
    // No new Select is made here, so the window chosen in SetUp is still the selection after both
    // changes of persona.
    scope->OpenForCurrent();
    EXPECT_TRUE(scope->IsOpen());
    scope->Close();
    Select(nullptr);
    scope->OpenForCurrent();
    EXPECT_FALSE(scope->IsOpen()) << "nothing selected";
}

}  // namespace
}  // namespace tommerly::app

namespace tommerly::app {
namespace {

TEST_F(ScopeSheet, SjekklisteHerOpensItAndAnAnswerIsBackAfterARestart) {
    // Opens the sheet by its button on the check screen, where the other tests call OpenForCurrent
    // directly.
    ASSERT_TRUE(h.Tap("Sjekkliste her"));
    ASSERT_TRUE(scope->IsOpen());
    ASSERT_TRUE(h.Tap("Veggelement 11"));
    Press(ButtonOf(1, 1));  // "Avvik" on "Senteravstand c/c 600 mm"
    const std::string key = "vegg:11|Senteravstand c/c 600 mm";
    ASSERT_EQ(app->ObservationLog().Entries().back()->ScopeKey(), key);

    // The check screen keeps it like an element verdict: a line of the project's log file.
    std::ifstream file(h.Data.Path() + "/vezaraz/prosjekt/361580/log.ndjson");
    std::stringstream lines;
    lines << file.rdbuf();
    // Read while the first app is still running, so the answer must reach the file when it is
    // given and not at shutdown. The quotes make it match the complete question text.
    EXPECT_NE(lines.str().find("\"Senteravstand c/c 600 mm\""), std::string::npos) << lines.str();

    // The next start on the same data folder reads it back, and the sheet shows it lit.
    ScreenHarness next;
    next.Platform.PackageFolder = TOMMERLY_ASSETS_DIR;
    // Set before Boot, so the second app reads the first one's files from the start. Nobody enters
    // the house or answers anything in it.
    next.Platform.DataFolder = h.Data.Path();
    AppRoot& again = next.Boot();
    SceneBootstrap::StartInAr(*next.World);
    bool ready = false;
    engine::Subscription loaded = again.Ready.Subscribe([&] { ready = true; });
    ASSERT_TRUE(next.RunUntil([&] { return ready; }));
    const core::ObservationPtr o = again.ObservationLog().CurrentAt("vegg", "11", "Senteravstand c/c 600 mm");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->ScopeKey(), key);
    EXPECT_EQ(o->Verdict, core::Verdict::Avvik);
    EXPECT_EQ(o->Who, "Demo Leder");
    // The count is right without the sheet having been opened in this run, so it comes from the
    // log that was read back.
    EXPECT_EQ(next.World->FindComponent<ScopeUi>(true)->AvvikCount(), 1);
}

}  // namespace
}  // namespace tommerly::app
