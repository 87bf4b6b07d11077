// The home screen of each persona, read from the screen as a person reads it (texts, colours, which cards
// are faded) without drawing a pixel.
#include "app/screens/home/home_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/element_bundle.h"
#include "app/screens/home/home_card_look.h"
#include "app/screens/home/home_list_layout.h"
#include "app/shell/app_root.h"
#include "app/support/screen_harness.h"
#include "core/checking/observation.h"
#include "core/common/date_time_offset.h"
#include "core/common/time_span.h"
#include "engine/input/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {
namespace {

// What a card shows.
struct CardSeen {
    // The object's name without its "Card " prefix.
    std::string Id;
    bool Large = false;
    bool Faded = false;
    std::vector<std::string> Texts{};  // in drawing order, the thumbnail's glyph first when it has one
};

// Each test calls Boot itself and then reads the page from the scene's object tree. The helpers
// walk the tree anew at every call, so what they return belongs to the moment of the call and must
// be fetched again after a tap or a render.
class Home : public ::testing::Test {
  protected:
    // The package folder and the frozen clock are set before Boot, so the app starts with both.
    // The fixed time keeps texts that depend on it, such as the time left on a guest's link, the
    // same in every run.
    Home() {
        screen.Platform.PackageFolder = TOMMERLY_ASSETS_DIR;
        screen.Platform.Clock.Freeze(
            core::DateTimeOffset::FromParts(2024, 5, 6, 9, 30, 0, core::TimeSpan::FromHours(2)));
    }
    // The world is taken down here, while the platform and the rest of the harness are still
    // alive, instead of waiting for the harness's own members to be destroyed in their order.
    ~Home() override { screen.World.reset(); }

    // The helpers use app and home, which are null until this has run. It returns once the loading
    // stage is "klar", so the page is read with the bundled house in place.
    void Boot() {
        app = &screen.Boot();
        home = screen.World->FindComponent<HomeUi>(true);
        ASSERT_TRUE(screen.RunUntil([&] { return app->Stage() == "klar"; }));
    }
    // Taps the role chip until `label` is signed in.
    void SwitchTo(const std::string& label) {
        // The chip's text names the persona signed in, so it is put together again for each tap.
        // Seven personas make seven taps a full round: from Firma to Privat takes four, and from
        // Gjest back to Firma two.
        for (int i = 0; i < 7 && app->PersonaLabel() != label; ++i)
            ASSERT_TRUE(screen.Tap("DEV · " + app->PersonaLabel()));
        // Catches a label that the whole round never reached.
        ASSERT_EQ(app->PersonaLabel(), label);
    }
    // Looked up by name at each call, so that no pointer is kept across a render.
    engine::GameObject* List() const { return screen.World->Find("List"); }
    // The cards drawn, in order.
    std::vector<CardSeen> Cards() const {
        std::vector<CardSeen> out;
        for (const auto& c : List()->Children()) {
            // The prefix must stand at the very start of the name; headings and other children of
            // the list are passed over.
            if (c->IsDestroyed() || c->Name().rfind("Card ", 0) != 0) continue;
            // The prefix is five characters long, so "Card 361580" gives "361580".
            CardSeen seen{c->Name().substr(5)};
            // Size is read from the height: a large card is 132 units high, an ordinary one 76.
            seen.Large = c->GetComponent<engine::RectTransform>()->SizeDelta.y == 132;
            // A faded card is recognised by the alpha of its own image, not by its texts.
            seen.Faded = c->GetComponent<engine::Image>()->Color.a < 1;
            std::vector<engine::Text*> texts;
            c->GetComponentsInChildren<engine::Text>(texts);
            for (const engine::Text* t : texts)
                seen.Texts.push_back(t->Content);
            out.push_back(std::move(seen));
        }
        return out;
    }
    // Size and fading are written into the id, so one vector comparison checks the order of the
    // cards and how each one looks.
    std::vector<std::string> CardIds() const {
        std::vector<std::string> out;
        for (const CardSeen& c : Cards())
            out.push_back(c.Id + (c.Large ? " (large)" : "") + (c.Faded ? " (faded)" : ""));
        return out;
    }
    // The texts of the list that are not on a card: headings, empty texts, the footer and the foot line.
    std::vector<std::string> ListTexts() const {
        std::vector<std::string> out;
        // Only direct children with a Text component of their own count, which keeps out the texts
        // further down inside a card.
        for (const auto& c : List()->Children())
            if (const auto* t = c->GetComponent<engine::Text>(); t && !c->IsDestroyed())
                out.push_back(t->Content);
        return out;
    }
    engine::Text* Foot() const { return home->FootLine(); }
    // A finger drags the page up by about `units`, and the page comes to rest.
    void ScrollDown(float units) {
        // The page is laid out 390 units wide while touches are given in pixels. On a screen 1170
        // pixels wide the scale is 3, and 500 units become twenty moves of 75 pixels.
        const float scale = static_cast<float>(screen.Platform.Screen.Width) / 390;
        glm::vec2 at(195 * scale, 200 * scale);
        engine::Input& in = screen.Platform.Input;
        // The touch goes through began, moved and ended with a step after each, so the app sees
        // every phase in a frame of its own.
        in.SetTouches({{0, at, {0, 0}, engine::TouchPhase::Began}});
        screen.Step();
        for (int i = 0; i < 20; ++i) {
            const glm::vec2 d(0, units * scale / 20);
            // The finger is moved and its new position handed over in one expression, so position
            // and delta agree.
            in.SetTouches({{0, at += d, d, engine::TouchPhase::Moved}});
            screen.Step();
        }
        in.SetTouches({{0, at, {0, 0}, engine::TouchPhase::Ended}});
        screen.Step();
        in.SetTouches({});
        // Gives the page 120 steps to stop gliding after the finger has left.
        screen.Step(120);
    }

    testing::ScreenHarness screen;
    AppRoot* app = nullptr;
    HomeUi* home = nullptr;
};

// The foot line differs by persona: this hint for those who work in a firm, the house hint for
// Privat and Gjest.
const std::string StaffHint = HomeUi::StaffHintNo;
const std::string HouseHint = HomeUi::HouseHintNo;

TEST_F(Home, EachPersonaSeesItsOwnPage) {
    struct Case {
        std::string persona;
        std::string greeting, lead;
        std::vector<std::string> listTexts;  // headings (spaced) and empty texts, then the foot line
        std::vector<std::string> cards;
        bool search;
    } cases[] = {
        {"Firma",
         "Vensa Bygg AS.",
         "Alt i firmaet.",
         {"P R O S J E K T E R   ( 3 )", "F I R M A E T", StaffHint},
         {"361580", "demo-garasje (faded)", "demo-tilbygg (faded)", "nytt-prosjekt (faded)", "underkontoer",
          "priser", "salg"},
         true},
        {"Prosjektleder",
         "Hei Demo.",
         "Velg et prosjekt for å begynne.",
         {"D I N E   P R O S J E K T E R   ( 2 )", "S A L G", "F O L K", StaffHint},
         {"361580", "demo-garasje (faded)", "nytt-prosjekt (faded)", "salg", "priser", "underkontoer"},
         true},
        {"Bas",
         "Hei Demo.",
         "Dine prosjekter.",
         {"D I N E   P R O S J E K T E R", StaffHint},
         {"361580", "demo-garasje (faded)"},
         false},
        {"Arbeider",
         "Hei Demo.",
         "Dine prosjekter.",
         {"D I N E   P R O S J E K T E R", StaffHint},
         {"361580", "demo-tilbygg (faded)"},
         false},
        {"Privat",
         "Hei Demo.",
         "Ditt hus, og det du vurderer.",
         {"M I T T   H U S", HouseHint},
         {"361580 (large)"},
         false},
        {"Gjest",
         "Velkommen.",
         "Vensa Bygg AS har delt Linbakken 15 med deg.",
         {"H U S E T", HouseHint},
         {"361580 (large)"},
         false},
        {"Annet firma",
         "Hei Demo.",
         "Velg et prosjekt for å begynne.",
         {"D I N E   P R O S J E K T E R   ( 1 )", "S A L G", "F O L K", StaffHint},
         {"demo-lager (faded)", "nytt-prosjekt (faded)", "salg", "priser", "underkontoer"},
         true},
    };
    Boot();
    for (const Case& c : cases) {
        SwitchTo(c.persona);
        SCOPED_TRACE(c.persona);
        EXPECT_TRUE(screen.Shows(c.greeting));
        EXPECT_TRUE(screen.Shows(c.lead));
        EXPECT_EQ(ListTexts(), c.listTexts);
        EXPECT_EQ(CardIds(), c.cards);
        EXPECT_EQ(screen.Shows("Søk etter prosjekt"), c.search);
        EXPECT_EQ(Foot()->Color, palette::Dim);
        EXPECT_TRUE(screen.Shows("DEV · " + c.persona));
    }
}

TEST_F(Home, TheRoleChipGoesRoundTheSevenPersonasRenderingEachTime) {
    Boot();
    const std::vector<std::string> labels{"Firma",  "Prosjektleder", "Bas",        "Arbeider",
                                          "Privat", "Gjest",         "Annet firma"};
    // The loop runs one turn past the last label: at i = 7 the remainder is 0, which proves that
    // the chip comes round from Annet firma to Firma. Index 5 is Gjest, the one greeted with
    // "Velkommen."
    for (size_t i = 0; i <= labels.size(); ++i) {
        const std::string& now = labels[i % labels.size()];
        ASSERT_EQ(app->PersonaLabel(), now);
        EXPECT_EQ(home->RoleChip()->Content, "DEV · " + now);
        EXPECT_EQ(home->Model().GreetingNo, i % labels.size() == 0 ? "Vensa Bygg AS."
                                            : i == 5               ? "Velkommen."
                                                                   : "Hei Demo.");
        ASSERT_TRUE(screen.Tap("DEV · " + now));
    }
}

TEST_F(Home, ASearchThatFindsNothingHidesEverySectionUntilItIsCleared) {
    Boot();
    SwitchTo("Prosjektleder");
    // A query typed without Norwegian letters finds them: the garage renamed for the test.
    app->Dev().Projects[1]->NameNo = "Låve";
    // The page is decided again here, so that the new name is there to be searched.
    home->Show();
    ASSERT_TRUE(screen.Tap("Søk etter prosjekt"));
    ASSERT_TRUE(screen.Type("lave"));
    EXPECT_EQ(CardIds(), std::vector<std::string>{"demo-garasje (faded)"});
    // The sales and people sections have no hit and vanish with their headings. The project
    // heading still says 2 although one card is left, because it counts the projects and not the
    // hits.
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"D I N E   P R O S J E K T E R   ( 2 )", StaffHint}));
    ASSERT_TRUE(screen.Clear());
    ASSERT_TRUE(screen.Type("låv"));
    EXPECT_EQ(CardIds(), std::vector<std::string>{"demo-garasje (faded)"});

    ASSERT_TRUE(screen.Clear());
    ASSERT_TRUE(screen.Type("zzz"));
    EXPECT_TRUE(Cards().empty());
    // The foot line stays even when no card matches.
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Ingen prosjekter passer søket.", StaffHint}));
    ASSERT_TRUE(screen.Clear());
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"D I N E   P R O S J E K T E R   ( 2 )", "S A L G",
                                                     "F O L K", StaffHint}));
    EXPECT_EQ(Cards().size(), 6u);
}

// The list under the search, for a page with an empty section: a search that finds nothing hides the empty
// section too; cleared, it comes back with its empty text.
TEST(HomeListLayout, ANoMatchHidesEmptySectionsAndClearingBringsThemBack) {
    // The model is built by hand, with no scene. The project section is left without cards, so its
    // empty text has to show, while the sales section has one card and no empty text.
    core::HomeModel m;
    core::HomeSection& projects = core::HomeModel::Section(m, "prosjekter", "Dine prosjekter (0)",
                                                           "Du er ikke satt på noe prosjekt ennå.");
    (void)projects;
    core::HomeSection& sales = core::HomeModel::Section(m, "salg", "Salg", std::nullopt);
    sales.Cards.push_back(core::HomeModel::Prices());
    // Gives the card a text that the query "pris" below can match.
    sales.Cards.back().SearchText = "Priser";
    m.FooterNo = "Ikke sendt: 3";
    using Kind = HomeListLayout::Kind;
    // Keeps only kind and text of each item; positions are checked separately.
    auto kinds = [](const HomeListLayout& l) {
        std::vector<std::pair<Kind, std::string>> out;
        for (const auto& i : l.Items)
            out.emplace_back(i.What, i.Text);
        return out;
    };
    const HomeListLayout all = HomeListLayout::For(m, "");
    EXPECT_EQ(kinds(all), (std::vector<std::pair<Kind, std::string>>{
                              {Kind::Heading, "D I N E   P R O S J E K T E R   ( 0 )"},
                              {Kind::Empty, "Du er ikke satt på noe prosjekt ennå."},
                              {Kind::Heading, "S A L G"},
                              {Kind::Card, "Priser"},
                              {Kind::Footer, "Ikke sendt: 3"},
                              {Kind::Foot, ""}}));
    // Heading 30, empty text one line of 22 + 14, heading 30, card 76 + 10 and 10 after the section,
    // footer 30.
    EXPECT_EQ(all.Items[3].Y, 30 + 36 + 30);
    // The sum is 222. The foot line is the last item but adds nothing to this height.
    EXPECT_EQ(all.Height, 30 + 36 + 30 + 86 + 10 + 30);
    const HomeListLayout none = HomeListLayout::For(m, "zzz");
    EXPECT_EQ(kinds(none),
              (std::vector<std::pair<Kind, std::string>>{{Kind::NoMatch, "Ingen prosjekter passer søket."},
                                                         {Kind::Footer, "Ikke sendt: 3"},
                                                         {Kind::Foot, ""}}));
    // A match in one section hides the empty one.
    EXPECT_EQ(HomeListLayout::For(m, "pris").Items.front().Text, "S A L G");
    // An empty text still takes up one line.
    EXPECT_EQ(HomeListLayout::Lines("", 48), 1);
    EXPECT_EQ(HomeListLayout::Lines(std::string(49, 'a'), 48), 2);
    // Each å is two bytes in UTF-8, so counting the six bytes would give two lines at a width of
    // 3.
    EXPECT_EQ(HomeListLayout::Lines("ååå", 3), 1) << "counted in characters, not bytes";
}

TEST_F(Home, AFadedCardSaysWhyInsteadOfOpening) {
    Boot();
    int opened = 0;
    const engine::Subscription listening = home->Opened.Subscribe([&] { ++opened; });
    const std::vector<CardSeen> cards = Cards();
    ASSERT_TRUE(cards[1].Faded);
    EXPECT_FLOAT_EQ(screen.World->Find("Card demo-garasje")->GetComponent<engine::Image>()->Color.a,
                    HomeCardLook::Fade);
    ASSERT_TRUE(screen.Tap("Garasje"));
    EXPECT_EQ(Foot()->Content,
              "Modellen til Garasje er ikke publisert ennå. Den lastes ned når den er publisert.");
    EXPECT_EQ(Foot()->Color, palette::Timber);
    EXPECT_TRUE(home->IsOpen());
    EXPECT_EQ(opened, 0);
    ASSERT_TRUE(screen.Tap("Nytt prosjekt"));
    EXPECT_EQ(Foot()->Content, "Nye prosjekter legges inn av firmaet hos tjenesten.");
    // The refusal survives a re-render; the role chip clears it.
    home->Render();
    EXPECT_EQ(Foot()->Color, palette::Timber);
    ASSERT_TRUE(screen.Tap("DEV · Firma"));
    EXPECT_EQ(Foot()->Content, StaffHint);
}

TEST_F(Home, AProjectOfAnotherFirmIsRefusedAndTheHomeScreenStays) {
    Boot();
    // The firm's card, pressed once the persona of the other firm is signed in.
    const core::HomeModel firms = home->Decide();
    const core::HomeCard linbakken = firms.Sections[0].Cards[0];
    ASSERT_EQ(linbakken.Id, "361580");
    SwitchTo("Annet firma");
    int opened = 0;
    const engine::Subscription listening = home->Opened.Subscribe([&] { ++opened; });
    home->Press(linbakken);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(home->IsOpen());
    EXPECT_TRUE(screen.Expect("Prosjektet tilhører et annet firma."));
    EXPECT_EQ(screen.ColourOf("Prosjektet tilhører et annet firma."), palette::Timber);
    EXPECT_FALSE(app->CurrentProject());
    // The firm's own project opens, and the page goes.
    SwitchTo("Firma");
    ASSERT_TRUE(screen.Tap("Linbakken 15"));
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(home->IsOpen());
    EXPECT_EQ(app->CurrentProject(), app->Dev().Linbakken);
}

TEST_F(Home, AWorkerOnOneProjectGetsOneLargeCard) {
    Boot();
    // "Demo Arbeider" leaves Tilbygg; Linbakken is left.
    for (const auto& m : app->Dev().Projects[2]->Members)
        m->Til = core::DateTimeOffset::FromParts(2024, 1, 1, 0, 0, 0, core::TimeSpan::Zero());
    // The end date of 1 January 2024 lies before the frozen clock's 6 May 2024, so the memberships
    // of Tilbygg are over. Without that change this persona has two ordinary cards, and a single
    // project is what makes the card large.
    SwitchTo("Arbeider");
    ASSERT_EQ(CardIds(), std::vector<std::string>{"361580 (large)"});
    const CardSeen card = Cards()[0];
    EXPECT_EQ(screen.World->Find("Card 361580")
                  ->FindChild("Thumb")
                  ->GetComponent<engine::RectTransform>()
                  ->SizeDelta,
              glm::vec2(88, 88));
    // The name comes first, so the thumbnail has no glyph; a glyph would be listed before it.
    EXPECT_EQ(card.Texts[0], "Linbakken 15");
}

TEST_F(Home, AStatusAboutDeviationsStandsOutInTheAccent) {
    Boot();
    // One element judged "Avvik" on the model project: its arrival summary counts it.
    auto o = std::make_shared<core::Observation>();
    o->ElementId = app->Bundle()->Index()->All().front()->Id;
    o->Verdict = core::Verdict::Avvik;
    o->At = screen.Platform.Clock.Now();
    app->ObservationLog().Add(o);
    home->Show();
    EXPECT_TRUE(screen.Shows("1 avvik, 80 ikke kontrollert."));
    EXPECT_EQ(screen.ColourOf("1 avvik, 80 ikke kontrollert."), palette::Timber);
    // The garage's status is plain, and faded with its card.
    const glm::vec4 plain = *screen.ColourOf("Modellen er ikke i appen ennå");
    EXPECT_EQ(glm::vec3(plain), glm::vec3(palette::Dim));
    EXPECT_FLOAT_EQ(plain.a, HomeCardLook::Fade);
}

TEST_F(Home, TheGuestSeesHowLongTheLinkLasts) {
    Boot();
    SwitchTo("Gjest");
    EXPECT_EQ(home->Model().SessionNo, "Lenken varer i 8 t.");
    EXPECT_TRUE(screen.Shows("Lenken varer i 8 t."));
    EXPECT_EQ(screen.ColourOf("Lenken varer i 8 t."), palette::Timber);
    EXPECT_TRUE(screen.World->Find("Session")->ActiveInHierarchy());
    // An hour and a half on, re-rendered.
    screen.Platform.Clock.Advance(core::TimeSpan::FromMinutes(90));
    home->Show();
    EXPECT_TRUE(screen.Shows("Lenken varer i 6 t 30 min."));
    SwitchTo("Annet firma");
    EXPECT_FALSE(screen.World->Find("Session"));
}

TEST_F(Home, TheFirmsToolsOpenWhatThereIs) {
    Boot();
    // The test listens beside the app's own handling: each tap must raise its event once and also
    // bring up the matching screen.
    int sales = 0, prices = 0, members = 0;
    const engine::Subscription a = home->SalesRequested.Subscribe([&] { ++sales; });
    const engine::Subscription b = home->PricesRequested.Subscribe([&] { ++prices; });
    const engine::Subscription c = home->MembersRequested.Subscribe([&] { ++members; });
    // The tools come after the projects in the firm's list, so the page is scrolled before they
    // are tapped.
    ScrollDown(500);
    // The sales card counts the firm's show house and opens the sales sheet; its back returns to the page.
    EXPECT_TRUE(screen.Shows("1 visningshus · 0 aktive lenker"));
    ASSERT_TRUE(screen.Tap("Salg"));
    EXPECT_EQ(sales, 1);
    EXPECT_TRUE(screen.Expect("Laget for å vises til kunden."));
    ASSERT_TRUE(screen.Tap("‹ Tilbake"));
    EXPECT_TRUE(home->IsOpen());
    // The members card opens the firm's sub-accounts, and their back returns to the page as well.
    ASSERT_TRUE(screen.Tap("Underkontoer"));
    EXPECT_EQ(members, 1);
    EXPECT_TRUE(screen.Expect("Vensa Bygg AS er hovedkontoen."));
    ASSERT_TRUE(screen.Tap("‹ Tilbake"));
    EXPECT_TRUE(home->IsOpen());
    // Being open is not enough: the members' text must also be gone, or their screen would still
    // lie over the page.
    EXPECT_FALSE(screen.Shows("er hovedkontoen"));
    // The prices open alone over the page, and their back returns to it.
    ASSERT_TRUE(screen.Tap("Priser"));
    EXPECT_EQ(prices, 1);
    EXPECT_TRUE(screen.Expect("Priser og satser"));
    ASSERT_TRUE(screen.Tap("‹ Tilbake"));
    EXPECT_TRUE(home->IsOpen());
    // Text from the page and the absence of the price title together show that the view opened
    // alone has closed.
    EXPECT_TRUE(screen.Expect("Prosjektledere og arbeidere"));
    EXPECT_FALSE(screen.Shows("Priser og satser"));
}

}  // namespace
}  // namespace tommerly::app
