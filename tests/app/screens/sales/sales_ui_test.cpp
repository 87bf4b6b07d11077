#include "app/screens/sales/sales_ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/screens/kit/kit.h"
#include "app/shell/app_root.h"
#include "app/support/sheet_screens.h"
#include "core/checking/observation.h"
#include "core/deviations/avvik.h"
#include "core/org/guest_invite.h"
#include "core/org/project.h"
#include "engine/scene/game_object.h"
#include "engine/ui/text.h"

namespace tommerly::app {
namespace {

using core::Decimal;
using core::TimeSpan;
using testing::SheetScreens;

// The no-break space that Kr puts between groups of digits. It looks like an ordinary space but
// does not compare equal to one, so expected amounts are joined from pieces with it.
const std::string Nb = "\u00A0";

// Returns the texts in drawing order with nothing filtered out, so a comparison with it also
// catches a text that should not be there.
std::vector<std::string> Shown(const SheetScreens& s) {
    std::vector<std::string> out;
    for (const auto& t : s.Texts())
        out.push_back(t.Content);
    return out;
}

// A price list as the settings tab keeps it: a base price of `base` kroner excluding VAT at 25 %, two
// options a customer may choose, one included in the base price and one kept from customers.
core::PriceList Prices(int64_t base) {
    core::PriceList p;
    p.Id = "vensa";
    p.BusinessId = "dev-firma";
    p.Version = "2025-1";
    // The last minute of the year at one hour ahead of UTC, which the sheet is to show as
    // 31.12.2025 and not as the following day.
    p.ValidTo = core::DateTimeOffset::FromParts(2025, 12, 31, 23, 59, 0, TimeSpan::FromHours(1));
    p.BasePriceExMva = Decimal(base);
    auto option = [](std::string id, std::string label, int64_t amount, bool visible, bool standard) {
        core::TilvalgOption o;
        o.Id = std::move(id);
        o.LabelNo = std::move(label);
        o.Amount = Decimal(amount);
        o.GuestVisible = visible;
        o.IsStandard = standard;
        return o;
    };
    // The options cover the cases that matter for counting: only "peis" and "bad" are both visible
    // to guests and not standard, which gives the "2 tilvalg" on the page.
    p.Options = {option("peis", "Peis i stua", 123457, true, false),
                 option("bad", "Ekstra bad", 234568, true, false),
                 option("gulv", "Eikeparkett", 0, true, true),
                 option("innkjop", "Hemmelig innkjøp", 345679, false, false)};
    return p;
}

TEST(SalesSheet, KrGroupsThousandsWithNoBreakSpaces) {
    struct Case {
        Decimal v;
        std::string want;
    };
    const Case cases[] = {
        {Decimal(0), "0 kr"},
        {Decimal(999), "999 kr"},
        {Decimal(1000), "1" + Nb + "000 kr"},
        {Decimal(2500000), "2" + Nb + "500" + Nb + "000 kr"},
        {Decimal(12345678), "12" + Nb + "345" + Nb + "678 kr"},
        {Decimal::FromScaled(25000005, 1), "2" + Nb + "500" + Nb + "001 kr"},  // halves away from zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(SalesUi::Kr(c.v), c.want) << c.v.ToString();
}

TEST(SalesSheet, TheSellersPage) {
    for (const char* persona : {"Firma", "Prosjektleder"}) {
        SCOPED_TRACE(persona);
        SheetScreens s;
        s.UsePrices(Prices(0));
        s.SignIn(persona);
        s.Sales->Show(nullptr);
        ASSERT_TRUE(s.Expect(SalesUi::IntroNo));
        // Everything the page says, top to bottom, and nothing else.
        EXPECT_EQ(Shown(s), (std::vector<std::string>{
                                SalesUi::IntroNo,
                                Kit::Spaced("Visningshus"),
                                "Linbakken 15",
                                "Linbakken 15, 1234 Vika",
                                "Grunnpris er ikke satt i prislisten",
                                "2 tilvalg å velge mellom",
                                "Prisliste 2025-1, gyldig til 31.12.2025",
                                "Del AR-lenke",
                                Kit::Spaced("AR-lenker"),
                                "Ingen lenker er delt ennå.",
                                "\u2039 Tilbake",
                                "Salg",
                            }));
        EXPECT_EQ(s.ColourOf("Grunnpris er ikke satt"), palette::Dim);
    }
}

TEST(SalesSheet, OnlyLeadersAndTheFirmAreServed) {
    for (const char* persona : {"Bas", "Arbeider", "Privat", "Gjest"}) {
        SCOPED_TRACE(persona);
        SheetScreens s;
        s.UsePrices(Prices(2000000));
        s.SignIn(persona);
        s.Sales->Show(nullptr);
        ASSERT_TRUE(s.Expect(SalesUi::RefusalNo));
        EXPECT_EQ(Shown(s), (std::vector<std::string>{SalesUi::RefusalNo, "\u2039 Tilbake", "Salg"}));
        EXPECT_EQ(s.ColourOf(SalesUi::RefusalNo), palette::Dim);
    }
}

TEST(SalesSheet, AnotherFirmHasNoShowHouseHere) {
    SheetScreens s;
    s.SignIn("Annet firma");
    s.Sales->Show(nullptr);
    ASSERT_TRUE(s.Expect("Firmaet har ingen visningshus ennå."));
    EXPECT_FALSE(s.Shows("Linbakken 15"));
    EXPECT_TRUE(s.Shows("Del AR-lenke"));
}

TEST(SalesSheet, TheFromPriceIncludesVatInGroupsOfThree) {
    SheetScreens s;
    s.UsePrices(Prices(2000000));
    s.SignIn("Firma");
    s.Sales->Show(nullptr);
    const std::string price = "Fra 2" + Nb + "500" + Nb + "000 kr inkl. mva";
    ASSERT_TRUE(s.Expect(price));
    EXPECT_EQ(s.ColourOf(price), palette::Timber);
    const engine::Text* text = engine::UiProbe(*s.World).FindText(price)->Source;
    EXPECT_EQ(text->Font, Kit::Of(*s.Canvas).Fonts().Mono());
    EXPECT_EQ(text->Style, engine::FontStyle::Bold);
    EXPECT_FALSE(s.Shows("Grunnpris er ikke satt"));
}

TEST(SalesSheet, WithoutAPriceList) {
    SheetScreens s;
    s.UsePrices(std::nullopt);
    s.SignIn("Firma");
    s.Sales->Show(nullptr);
    ASSERT_TRUE(s.Expect("Grunnpris er ikke satt i prislisten"));
    EXPECT_TRUE(s.Shows("0 tilvalg å velge mellom"));
    EXPECT_FALSE(s.Shows("Prisliste"));
}

TEST(SalesSheet, APriceListWithoutEndHasNoDate) {
    SheetScreens s;
    core::PriceList list = Prices(0);
    list.ValidTo = core::DateTimeOffset::MaxValue();
    s.UsePrices(list);
    s.SignIn("Firma");
    s.Sales->Show(nullptr);
    ASSERT_TRUE(s.Expect("Prisliste 2025-1"));
    EXPECT_FALSE(s.Shows("gyldig til"));
    // A price saved in the settings shows at the next opening.
    list.BasePriceExMva = Decimal(800000);
    s.UsePrices(list);
    s.Sales->Close();
    s.Sales->Show(nullptr);
    EXPECT_TRUE(s.Expect("Fra 1" + Nb + "000" + Nb + "000 kr inkl. mva"));
}

TEST(SalesSheet, SharingSaysWhatIsMissingUntilTheSheetIsOpenedAgain) {
    SheetScreens s;
    s.SignIn("Prosjektleder");
    int backs = 0;
    s.Sales->Show([&] { ++backs; });
    ASSERT_TRUE(s.Tap("Del AR-lenke"));
    ASSERT_TRUE(s.Expect(SalesUi::ShareNoteNo));
    EXPECT_EQ(s.ColourOf(SalesUi::ShareNoteNo), palette::Timber);
    EXPECT_TRUE(s.App->Dev().Invitations.empty()) << "no link or invite is made";
    const auto texts = s.Texts();
    float button = 0, note = 0;
    for (const auto& t : texts) {
        if (t.Content == "Del AR-lenke") button = t.Px.Min.y;
        if (t.Content == SalesUi::ShareNoteNo) note = t.Px.Max.y;
    }
    EXPECT_LT(note, button) << "the note is under the button";

    ASSERT_TRUE(s.Tap("\u2039 Tilbake"));
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(s.Sales->IsOpen());
    s.Sales->Show(nullptr);
    ASSERT_TRUE(s.Expect(SalesUi::IntroNo));
    EXPECT_FALSE(s.Shows(SalesUi::ShareNoteNo));
}

TEST(SalesSheet, IssuedLinksNewestFirstWithTheirState) {
    SheetScreens s;
    const auto now = SheetScreens::Now;
    auto& invites = s.App->Dev().Invitations;
    invites.push_back(core::GuestInvite::Issue("gammel", "dev-firma", "361580", now - TimeSpan::FromDays(9)));
    core::GuestInvite used =
        core::GuestInvite::Issue("brukt", "dev-firma", "361580", now - TimeSpan::FromDays(2));
    used.RedeemedAt = now - TimeSpan::FromDays(1);
    invites.push_back(used);
    invites.push_back(core::GuestInvite::Issue("fersk", "dev-firma", "361580", now - TimeSpan::FromHours(1)));
    invites.push_back(core::GuestInvite::Issue("ukjent", "dev-firma", "hus-9", now - TimeSpan::FromHours(3)));
    invites.push_back(core::GuestInvite::Issue("annen", "dev-annet", "361580", now));
    s.SignIn("Firma");
    s.Sales->Show(nullptr);
    ASSERT_TRUE(s.Expect("aktiv til"));

    std::vector<std::pair<std::string, std::string>> links;  // house, state
    engine::GameObject* content = s.Sales->Root()->FindChild("Scroll")->FindChild("Content");
    for (const auto& child : content->Children()) {
        if (child->Name() != "Card") continue;
        std::vector<const engine::Text*> texts;
        for (const auto& part : child->Children())
            if (auto* t = part->GetComponent<engine::Text>()) texts.push_back(t);
        if (texts.size() == 2) links.emplace_back(texts[0]->Content, texts[1]->Content);
    }
    EXPECT_EQ(links, (std::vector<std::pair<std::string, std::string>>{
                         {"Linbakken 15", "aktiv til 09.06 kl. 09:00"},
                         {"hus-9", "aktiv til 09.06 kl. 07:00"},
                         {"Linbakken 15", "brukt"},
                         {"Linbakken 15", "utløpt"},
                     }));
    EXPECT_EQ(s.ColourOf("aktiv til 09.06 kl. 09:00"), palette::Timber);
    EXPECT_EQ(s.ColourOf("brukt"), palette::Dim);
    EXPECT_EQ(s.ColourOf("utløpt"), palette::Dim);
    EXPECT_FALSE(s.Shows("Ingen lenker er delt ennå."));
}

TEST(SalesSheet, NeverACostPriceOrADeviationForAnyPersona) {
    SheetScreens s;
    s.UsePrices(Prices(2000000));
    // A deviation on the show house's project, with its observation, that no customer may see.
    auto avvik = std::make_shared<core::Avvik>();
    avvik->Id = "a1";
    avvik->ElementId = 7;
    avvik->ProjectId = "361580";
    avvik->RaisedBy = "Demo Bas";
    avvik->RaisedAt = SheetScreens::Now;
    avvik->TextNo = "Svill skjev ved hjørnet";
    avvik->DeviationMm = 14;
    s.App->Dev().Linbakken->Avvik().Add(avvik);
    auto o = std::make_shared<core::Observation>();
    o->ElementId = 7;
    o->Verdict = core::Verdict::Avvik;
    o->MeasuredMm = 2414;
    o->Note = "Målt 14 mm for lang";
    o->At = SheetScreens::Now;
    s.App->Dev().Linbakken->Log().Add(o);

    const std::vector<std::string> secrets = {
        "2" + Nb + "000" + Nb + "000",  // the base price excluding VAT
        "123" + Nb + "457",
        "234" + Nb + "568",
        "345" + Nb + "679",
        "123457",  // option prices
        "Peis i stua",
        "Ekstra bad",
        "Eikeparkett",
        "Hemmelig",  // and their names
        "Svill skjev",
        "14 mm",
        "2414",
        "Målt",  // the deviation
        "eks. mva",
    };
    for (const auto& persona : s.App->Dev().Personas) {
        SCOPED_TRACE(persona.Label);
        s.SignIn(persona.Label);
        s.Sales->Show(nullptr);
        s.Step(2);
        for (const auto& text : Shown(s))
            for (const auto& secret : secrets)
                EXPECT_EQ(text.find(secret), std::string::npos)
                    << "«" << text << "» shows «" << secret << "»";
        s.Sales->Close();
    }
}

TEST(SalesSheet, TheScenesSheetPricesWithTheFeatureTabsList) {
    testing::ScreenHarness h;
    // Set before Boot so that the app finds the packaged list when it starts.
    h.Platform.PackageFolder = TOMMERLY_ASSETS_DIR;  // the packaged tilvalg.json: 3 400 000 excluding VAT
    AppRoot& app = h.Boot();
    // The test adds no sales component itself; finding one shows that the app's own scene provides
    // it.
    auto* sales = app.Object().GetComponent<SalesUi>();
    ASSERT_NE(sales, nullptr);
    sales->Show(nullptr);
    // 3 400 000 times 1.25 is 4 250 000, so the amount shows that the packaged list was read.
    EXPECT_TRUE(h.Expect("Fra 4" + Nb + "250" + Nb + "000 kr inkl. mva"));
    EXPECT_TRUE(h.Expect("Prisliste 2026.1"));
}

}  // namespace
}  // namespace tommerly::app
