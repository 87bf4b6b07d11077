#include "app/screens/features/feature_ui.h"

#include <gtest/gtest.h>

#include <filesystem>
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
#include "app/storage/price_store.h"
#include "app/support/screen_harness.h"
#include "app/work/model_loader.h"
#include "core/model/element_index.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_probe.h"

namespace tommerly::app {
namespace {

namespace fs = std::filesystem;
using testing::ScreenHarness;

enum Persona { Firma = 0, Prosjektleder, Bas, Arbeider, Privat, Gjest, AnnetFirma };

const core::DateTimeOffset Morning =
    core::DateTimeOffset::FromParts(2025, 6, 2, 7, 30, 0, core::TimeSpan::FromHours(2));

// The real scene on the bundled package, loaded, as the bootstrap wires it: the feature tabs on the check
// screen's canvas, driven by taps and keystrokes.
class FeatureScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        h.Platform.PackageFolder = TOMMERLY_ASSETS_DIR;
        h.Platform.Clock.Freeze(Morning);
        app = &h.Boot();
        SceneBootstrap::StartInAr(*h.World);  // as `--open` starts: the check screen and its tabs in front
        bool ready = false;
        engine::Subscription loaded = app->Ready.Subscribe([&] { ready = true; });
        ASSERT_TRUE(h.RunUntil([&] { return ready; }));
        session = h.World->FindComponent<CheckSession>(true);
        ui = h.World->FindComponent<FeatureUi>(true);
        canvas = &h.World->FindComponent<CheckUi>(true)->CanvasTransform()->Object();
        h.Step();
    }

    // The check screen's controls (its reticle) show.
    bool KontrollShows() const { return engine::UiProbe::Find(*h.World, "UI/Reticle")->ActiveSelf(); }
    void Enter(Persona p) {
        app->SetPersona(p);
        app->EnterHouse(app->Dev().Linbakken, app->Dev().HouseFor(app->Dev().Linbakken.get()));
        h.Step();
    }
    std::string ShownTabs() const {
        std::string s;
        for (int i = 0; i < TabCount; ++i) {
            const Tab t = static_cast<Tab>(i);
            if (ui->TabButton(t)->ActiveSelf()) s += std::string(s.empty() ? "" : " ") + TabLabel(t);
        }
        return s;
    }
    // The visible texts of one screen's content, in building order.
    std::vector<std::string> TextsOf(Tab t) const {
        std::vector<engine::Text*> texts;
        ui->Content(t)->Object().GetComponentsInChildren<engine::Text>(texts, true);
        std::vector<std::string> out;
        for (const engine::Text* x : texts)
            out.push_back(x->Content);
        return out;
    }
    const engine::Text* TextIn(Tab t, std::string_view content) const {
        std::vector<engine::Text*> texts;
        ui->Content(t)->Object().GetComponentsInChildren<engine::Text>(texts, true);
        for (const engine::Text* x : texts)
            if (x->Content == content) return x;
        return nullptr;
    }
    const core::TilvalgOption& Option(std::string_view id) const { return *ui->Prices()->Option(id); }

    // The mouse wheel over the screens, as far down as it goes.
    void ScrollToEnd() {
        for (int i = 0; i < 20; ++i) {
            h.Platform.Input.Scroll({390, 800}, -5);
            h.Step();
        }
        h.Step(60);
    }

    ScreenHarness h;
    engine::GameObject* canvas = nullptr;
    AppRoot* app = nullptr;
    CheckSession* session = nullptr;
    FeatureUi* ui = nullptr;
};

TEST_F(FeatureScreen, EachPersonaSeesTheTabsItsRightsAllowWithAndWithoutTheProject) {
    struct Case {
        Persona persona;
        const char* outside;  // signed in, nothing open
        const char* inside;   // after entering Linbakken 15 (customers and guests get the show house)
    } cases[] = {
        {Firma, "Kontroll Tilvalg Priser", "Kontroll Sjekk Avvik Tilvalg KS Priser"},
        {Prosjektleder, "Kontroll Tilvalg Priser", "Kontroll Sjekk Avvik Tilvalg KS Priser"},
        {Bas, "", "Kontroll Sjekk Avvik KS"},
        {Arbeider, "", "Kontroll Sjekk Avvik KS"},
        {Privat, "Kontroll Tilvalg", "Kontroll Tilvalg"},
        {Gjest, "Kontroll Tilvalg", "Kontroll Tilvalg"},
        {AnnetFirma, "Kontroll Tilvalg Priser",
         "Kontroll Tilvalg Priser"},  // refused: another firm's project
    };
    for (const Case& c : cases) {
        app->LeaveHouse();
        app->SetPersona(c.persona);
        EXPECT_EQ(ShownTabs(), c.outside) << app->PersonaLabel() << " outside";
        Enter(c.persona);
        EXPECT_EQ(ShownTabs(), c.inside) << app->PersonaLabel() << " inside";
    }
}

TEST_F(FeatureScreen, ATabThatGoesAwayFallsBackToKontroll) {
    Enter(Prosjektleder);
    ASSERT_TRUE(h.Tap("Avvik"));
    EXPECT_EQ(ui->Current(), Tab::Avvik);
    EXPECT_TRUE(ui->Screen(Tab::Avvik)->ActiveSelf());
    EXPECT_FALSE(KontrollShows());
    EXPECT_EQ(ui->TabLabel(Tab::Avvik)->Color, palette::Ink);
    EXPECT_EQ(ui->TabLabel(Tab::Avvik)->Style, engine::FontStyle::Bold);
    EXPECT_EQ(ui->TabLabel(Tab::Kontroll)->Color, palette::CameraDim);

    // The customer may configure options but has no project: "Avvik" goes and the view falls back.
    app->SetPersona(Privat);
    h.Step();
    EXPECT_EQ(ShownTabs(), "Kontroll Tilvalg");
    EXPECT_EQ(ui->Current(), Tab::Kontroll);
    EXPECT_FALSE(ui->Screen(Tab::Avvik)->ActiveSelf());
    EXPECT_TRUE(KontrollShows());
    EXPECT_EQ(ui->TabLabel(Tab::Kontroll)->Style, engine::FontStyle::Bold);

    // A tab that stays keeps showing across a change of principal.
    ASSERT_TRUE(h.Tap("Tilvalg"));
    app->SetPersona(Gjest);
    h.Step();
    EXPECT_EQ(ui->Current(), Tab::Tilvalg);
    EXPECT_TRUE(ui->Screen(Tab::Tilvalg)->ActiveSelf());
}

TEST_F(FeatureScreen, BackOnKontrollThePlacementBarIsThereAgain) {
    Enter(Prosjektleder);
    ASSERT_TRUE(h.Expect("Sikt punkt"));
    ASSERT_TRUE(h.Tap("Sjekk"));
    ASSERT_TRUE(h.ExpectNot("Sikt punkt"));
    ASSERT_TRUE(h.Tap("Kontroll"));
    EXPECT_TRUE(h.Expect("Sikt punkt")) << "a person halfway through placing can go on";
    EXPECT_TRUE(h.Expect("Start på nytt"));
}

TEST_F(FeatureScreen, HiddenChromeShowsNothingWhenThePrincipalChanges) {
    Enter(Prosjektleder);
    ASSERT_TRUE(h.Tap("KS"));
    ui->SetChromeVisible(false);  // the drawing mode covers the tabs
    EXPECT_FALSE(ui->TabBar()->ActiveSelf());
    EXPECT_FALSE(ui->Screen(Tab::Ks)->ActiveSelf());
    ASSERT_FALSE(KontrollShows());

    app->SetPersona(Privat);  // "KS" goes: the fallback must not show the check controls over the drawing
    h.Step();
    EXPECT_EQ(ui->Current(), Tab::Kontroll);
    EXPECT_FALSE(KontrollShows());
    for (Tab t : {Tab::Sjekkliste, Tab::Avvik, Tab::Tilvalg, Tab::Ks, Tab::Innstillinger})
        EXPECT_FALSE(ui->Screen(t)->ActiveSelf()) << TabScreenName(t);

    ui->SetChromeVisible(true);
    EXPECT_TRUE(ui->TabBar()->ActiveSelf());
    EXPECT_TRUE(KontrollShows());
}

TEST_F(FeatureScreen, TheAloneViewClosesToWhereItCameFromAndLeavesTheTabRowHidden) {
    Enter(Prosjektleder);
    ui->SetChromeVisible(false);
    int backs = 0;
    ui->OpenAlone(Tab::Sjekkliste, "Sjekkliste", [&] { ++backs; });
    h.Step();
    EXPECT_FALSE(KontrollShows());
    EXPECT_TRUE(h.Shows("Sjekkliste"));
    EXPECT_TRUE(ui->Screen(Tab::Sjekkliste)->ActiveSelf());
    EXPECT_FALSE(ui->TabBar()->ActiveSelf());
    EXPECT_EQ(ui->Current(), Tab::Kontroll) << "the alone view does not change the current tab";

    ASSERT_TRUE(h.Tap("\u2039 Tilbake"));
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(ui->AloneBar()->ActiveSelf());
    EXPECT_FALSE(ui->Screen(Tab::Sjekkliste)->ActiveSelf());
    EXPECT_FALSE(ui->TabBar()->ActiveSelf());
    EXPECT_FALSE(ui->TryBack()) << "nothing left to close";

    // The back key's stack of the canvas closes it too.
    ui->OpenAlone(Tab::Innstillinger, "Priser", [&] { ++backs; });
    h.Step();
    EXPECT_EQ(ui->AloneTitle()->Content, "Priser");
    EXPECT_TRUE(Kit::Of(*canvas).Back().TryBack());
    EXPECT_EQ(backs, 2);
    EXPECT_FALSE(ui->AloneShowing());
    EXPECT_FALSE(Kit::Of(*canvas).Back().TryBack());

    // The tab row stays hidden after the alone view, and a change of principal then shows nothing over
    // the screen that opened it.
    ui->SetChromeVisible(true);
    ASSERT_TRUE(h.Tap("KS"));
    ui->OpenAlone(Tab::Innstillinger, "Priser", nullptr);
    ui->CloseAlone();
    ASSERT_FALSE(KontrollShows());
    app->SetPersona(Privat);
    h.Step();
    EXPECT_EQ(ui->Current(), Tab::Kontroll);
    EXPECT_FALSE(KontrollShows());
    EXPECT_FALSE(ui->Screen(Tab::Ks)->ActiveSelf());
}

TEST_F(FeatureScreen, TappingAChecklistPointAnswersItOkAndTheKsCountsIt) {
    Enter(Prosjektleder);
    ASSERT_TRUE(h.Tap("Sjekk"));
    const core::ChecklistItem& first = *ui->Checklist().AllItems().front();
    ASSERT_TRUE(h.Tap(first.TextNo));
    ASSERT_EQ(ui->Answers().count(first.Id), 1u);
    EXPECT_EQ(ui->Answers().at(first.Id).Answer, core::Answer::Ok);
    EXPECT_EQ(ui->Answers().at(first.Id).Who, "Demo Leder");
    ASSERT_TRUE(h.Expect("OK"));
    EXPECT_EQ(h.ColourOf("OK"), palette::Ok);

    ASSERT_TRUE(h.Tap("KS"));
    const std::string total = std::to_string(ui->Checklist().AllItems().size());
    EXPECT_TRUE(h.Expect("1 av " + total));
    EXPECT_TRUE(h.Expect("Ikke komplett"));
}

TEST_F(FeatureScreen, DeviationIdsAndSignedDeviations) {
    Enter(Prosjektleder);
    ASSERT_TRUE(h.Tap("Avvik"));
    EXPECT_TRUE(h.Expect("Ingen avvik registrert"));
    EXPECT_EQ(h.ColourOf("Ingen avvik registrert"), palette::CameraDim);

    ui->RaiseAvvik(nullptr, -3.4, "Vindu står skjevt");
    ui->RaiseAvvik(nullptr, 0.0, "Rett, men målt");
    ui->RaiseAvvik(nullptr, std::nullopt, "Uten mål");
    for (int i = 4; i <= 10; ++i)
        ui->RaiseAvvik(nullptr, 1.0, "Nummer " + std::to_string(i));
    const auto& all = ui->Board().All();
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(all[0]->Id, "A001");
    EXPECT_EQ(all[9]->Id, "A010");
    EXPECT_EQ(all[0]->RaisedBy, "Demo Leder");
    EXPECT_EQ(all[0]->ModelVersion, "v1");
    EXPECT_EQ(all[0]->ElementId, 0);

    h.Step();
    EXPECT_TRUE(h.Expect("10 åpne avvik, 10 uten ansvarlig."));
    const engine::Text* minus = TextIn(Tab::Avvik, "\u22123 mm");
    ASSERT_TRUE(minus);
    EXPECT_EQ(minus->Color, palette::Bad);
    EXPECT_TRUE(TextIn(Tab::Avvik, "0 mm")) << "a zero deviation has no sign";
    EXPECT_FALSE(TextIn(Tab::Avvik, "+0 mm"));
    EXPECT_FALSE(TextIn(Tab::Avvik, "\u22120 mm"));
    const engine::Text* status = TextIn(Tab::Avvik, "Åpent");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->Color, palette::Bad);
    EXPECT_EQ(TextIn(Tab::Avvik, "ikke tildelt")->Color, palette::CameraTimber) << "orphaned";
    // The content grew with the rows: 52 + 10 rows of 74 + 32 under the last.
    EXPECT_EQ(ui->Content(Tab::Avvik)->SizeDelta.y, 52 + 10 * 74 + 32);
}

// An "Avvik" recorded on a window of the bundled house in the check session reaches the board.
TEST_F(FeatureScreen, AnAvvikRecordedOnAnElementIsRaisedOnTheBoard) {
    Enter(Prosjektleder);
    const core::ElementPtr window = app->Bundle()->Index()->ById(3);  // Vegg_11_Vindu_1, 1190 × 1190
    ASSERT_TRUE(window);
    ElementPicker* picker = h.World->FindComponent<ElementPicker>(true);
    picker->SelectionChanged.Raise(window, nullptr);
    session->Evaluate(1187);
    session->Record(core::Verdict::Avvik, 1187, std::nullopt);
    session->Record(core::Verdict::Godkjent, 1190, std::nullopt);  // not a deviation

    ASSERT_EQ(ui->Board().All().size(), 1u);
    const core::Avvik& a = *ui->Board().All()[0];
    EXPECT_EQ(a.ElementId, 3);
    EXPECT_EQ(a.DeviationMm, -3.0);
    EXPECT_EQ(a.TextNo, "Vindu 1190 × 1190 (11-V1): målt 1187 mm, prosjektert 1190 mm, avvik \u22123 mm");
    ASSERT_TRUE(h.Tap("Avvik"));
    EXPECT_TRUE(h.Expect("\u22123 mm"));

    // Typed but not graded again (another value than the last grading): no deviation figure is made up.
    session->Record(core::Verdict::Avvik, 1200, std::nullopt);
    ASSERT_EQ(ui->Board().All().size(), 2u);
    EXPECT_FALSE(ui->Board().All()[1]->DeviationMm);
    EXPECT_EQ(ui->Board().All()[1]->TextNo,
              "Vindu 1190 × 1190 (11-V1): målt 1200 mm, ingen prosjektert verdi å sammenligne mot");
}

TEST_F(FeatureScreen, ChoosingOptionsPricesThemIntoTheEstimate) {
    Enter(Prosjektleder);
    ASSERT_TRUE(h.Tap("Tilvalg"));
    // The base price alone: 3 400 000 kr ex. VAT, 4 250 000 kr with 25 % VAT.
    EXPECT_TRUE(h.Expect("Estimat i alt: 4\u00A0250\u00A0000 kr inkl. mva"));
    EXPECT_TRUE(h.Expect("prisliste 2026.1"));
    ASSERT_TRUE(h.Tap(Option("dor-hoveddor").LabelNo));
    ASSERT_TRUE(h.Tap(Option("tak-snofanger").LabelNo));
    EXPECT_EQ(ui->ChosenTilvalg(), (std::vector<std::string>{"dor-hoveddor", "tak-snofanger"}));
    // (3 400 000 + 28 500 + 14 900) × 1.25 = 4 304 250
    EXPECT_TRUE(h.Expect("Estimat i alt: 4\u00A0304\u00A0250 kr inkl. mva"));
    const engine::Text* label = TextIn(Tab::Tilvalg, Option("dor-hoveddor").LabelNo);
    EXPECT_EQ(label->Color, palette::Ink);
    EXPECT_EQ(h.ColourOf("valgt"), palette::Ok);
    // A second tap takes it away again.
    ASSERT_TRUE(h.Tap(Option("tak-snofanger").LabelNo));
    EXPECT_TRUE(h.Expect("Estimat i alt: 4\u00A0285\u00A0625 kr inkl. mva"));

    // The model gives no floor area: the headline says so on a second line, and the option's row grows
    // for its long line instead of running it off the screen.
    ASSERT_TRUE(h.Tap(Option("gulv-varme").LabelNo));
    EXPECT_TRUE(h.Expect("kr inkl. mva \u2014 1 tilvalg mangler mengde"));
    const engine::Text* version = TextIn(Tab::Tilvalg, "prisliste 2026.1");
    EXPECT_EQ(version->Object().GetComponent<engine::RectTransform>()->AnchoredPosition.y, -(44 + 24));
    const engine::GameObject* row = TextIn(Tab::Tilvalg, Option("gulv-varme").LabelNo)->Object().Parent();
    EXPECT_GT(row->GetComponent<engine::RectTransform>()->SizeDelta.y, 62);
}

TEST_F(FeatureScreen, AnOptionHiddenFromCustomersIsOnlyInThePriceSettings) {
    Enter(Prosjektleder);
    const std::string& hidden = Option("vindu-prosjektering").LabelNo;
    ASSERT_FALSE(Option("vindu-prosjektering").GuestVisible);
    const auto has = [&](Tab t) {
        const auto texts = TextsOf(t);
        return std::find(texts.begin(), texts.end(), hidden) != texts.end();
    };
    EXPECT_FALSE(has(Tab::Tilvalg));
    EXPECT_TRUE(has(Tab::Innstillinger));
    EXPECT_TRUE(TextIn(Tab::Innstillinger, "% av grunnpris"));
}

TEST_F(FeatureScreen, APriceTypedChangesTheEstimateAtOnceAndNonsenseChangesNothing) {
    Enter(Prosjektleder);
    ASSERT_TRUE(h.Tap("Tilvalg"));
    ASSERT_TRUE(h.Tap(Option("dor-hoveddor").LabelNo));
    ASSERT_TRUE(h.Expect("4\u00A0285\u00A0625 kr"));

    ASSERT_TRUE(h.Tap("Priser"));
    ASSERT_TRUE(h.Tap("28500"));  // the field of "Hoveddør med sidefelt i glass"
    ASSERT_TRUE(h.Clear());
    ASSERT_TRUE(h.Type("12.5"));
    EXPECT_EQ(Option("dor-hoveddor").Amount, core::Decimal::FromScaled(125, 1));
    // (3 400 000 + 12,5) × 1.25 = 4 250 015.625: VAT 850 003 kr, in all 4 250 016 kr — before any save.
    ASSERT_TRUE(h.Tap("Tilvalg"));
    EXPECT_TRUE(h.Expect("Estimat i alt: 4\u00A0250\u00A0016 kr inkl. mva"));
    EXPECT_FALSE(fs::exists(PriceStore::EditedPath(h.Platform)));

    // Letters are not even typed into the decimal field; a minus sign makes a negative amount: neither
    // changes what was there.
    ASSERT_TRUE(h.Tap("Priser"));
    ASSERT_TRUE(h.Tap("12.5"));
    ASSERT_TRUE(h.Type("abc"));
    EXPECT_EQ(Option("dor-hoveddor").Amount, core::Decimal::FromScaled(125, 1));
    // Text set by other means than the keyboard is read the same way.
    std::vector<engine::InputField*> fields;
    ui->Content(Tab::Innstillinger)->Object().GetComponentsInChildren<engine::InputField>(fields);
    ASSERT_EQ(fields.size(), ui->Prices()->Options.size());
    for (const char* text : {"12a", "abc", "-5", "-0.5", "1.2.3", "", " "}) {
        fields[6]->SetText(text);
        EXPECT_EQ(Option("dor-hoveddor").Amount, core::Decimal::FromScaled(125, 1)) << text;
    }
    fields[6]->SetText("12.5");
    // Backspacing the field empty passes "12.", "12" and "1", each an amount; the empty text is none, and a
    // minus sign typed then makes nothing that counts.
    ASSERT_TRUE(h.Clear());
    EXPECT_EQ(Option("dor-hoveddor").Amount, core::Decimal(1));
    ASSERT_TRUE(h.Type("-5"));
    EXPECT_EQ(Option("dor-hoveddor").Amount, core::Decimal(1));
    // A Norwegian decimal comma is a decimal comma.
    fields[6]->SetText("99,5");
    EXPECT_EQ(Option("dor-hoveddor").Amount, core::Decimal::FromScaled(995, 1));
}

TEST_F(FeatureScreen, SavingThePricesSaysHowItWent) {
    Enter(Firma);
    ASSERT_TRUE(h.Tap("Priser"));
    ASSERT_TRUE(h.Tap("14900"));
    ASSERT_TRUE(h.Clear());
    ASSERT_TRUE(h.Type("15500"));
    ScrollToEnd();
    EXPECT_TRUE(h.Expect("Satsene gjelder både i Tilvalg"));
    ASSERT_TRUE(h.Tap("Lagre satser"));
    ASSERT_TRUE(h.Expect("Lagret. Satsene brukes nå overalt i appen."));
    EXPECT_EQ(h.ColourOf("Lagret."), palette::Ok);
    std::ifstream saved(PriceStore::EditedPath(h.Platform));
    std::string error;
    std::stringstream text;
    text << saved.rdbuf();
    const auto list = PriceStore::Parse(text.str(), error);
    ASSERT_TRUE(list) << error;
    EXPECT_EQ(list->Option("tak-snofanger")->Amount, core::Decimal(15500));

    // A data folder that cannot be written: the note says so in the fail colour and the edit stays.
    h.Platform.DataFolder = h.Data.Path() + "/not-a-folder";
    std::ofstream(h.Platform.DataFolder) << "a file where the folder should be";
    ASSERT_TRUE(h.Tap("Lagre satser"));
    ASSERT_TRUE(h.Expect("Kunne ikke lagre: "));
    EXPECT_EQ(h.ColourOf("Kunne ikke lagre: "), palette::Bad);
    EXPECT_EQ(Option("tak-snofanger").Amount, core::Decimal(15500));
}

TEST_F(FeatureScreen, TheKsReportIsSharedAsAPdfInTheDataFolder) {
    Enter(Prosjektleder);
    ASSERT_TRUE(h.Tap("KS"));
    ASSERT_TRUE(h.Tap("Del som PDF"));
    ASSERT_TRUE(ui->ShareNote());
    EXPECT_TRUE(ui->ShareNote()->Ok) << ui->ShareNote()->TextNo;
    const std::string prefix = "Lagret som PDF: ";
    ASSERT_EQ(ui->ShareNote()->TextNo.rfind(prefix, 0), 0u);
    const std::string path = ui->ShareNote()->TextNo.substr(prefix.size());
    EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(h.Data.Path()) / "ks");
    EXPECT_TRUE(h.Expect(prefix));
    EXPECT_EQ(h.ColourOf(prefix), palette::Ok);
}

}  // namespace
}  // namespace tommerly::app
