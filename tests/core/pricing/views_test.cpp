/*
 * Checks who may see which options, prices, house details and visit links, and how measured
 * numbers are written out. Small builders make people, a house, a price list and invites that fit
 * together through the ids "F" and "H1", and the access tests change one part of that set to see a
 * view close or a field go empty. Person, house, list and time are passed to Tilvalg, GuestView
 * and SalesView as arguments, so a fixed moment takes the place of the clock. DeviceCulture is
 * state that outlasts a call, so the tests that set it also reset it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/common/device_culture.h"
#include "core/pricing/guest_view.h"
#include "core/pricing/sales_view.h"
#include "core/pricing/sketch_rules.h"
#include "core/pricing/tilvalg.h"

namespace tommerly::core {
namespace {

// Invites and guest visits are placed around this noon at +02:00, so whether one is over follows
// from plain hour arithmetic.
const DateTimeOffset Now = DateTimeOffset::FromParts(2026, 5, 4, 12, 0, 0, TimeSpan::FromHours(2));

// The firm defaults to "F", the firm of the house and the price list; pass std::nullopt for a
// person with no firm. The id follows from the role alone, so two people with one role share it.
PrincipalPtr Person(Role role, std::optional<std::string> firma = "F", std::vector<std::string> houses = {}) {
    auto k = std::make_shared<Konto>();
    k->Id = "k" + std::to_string(static_cast<int>(role));
    k->Navn = "Navn";
    k->Rolle = role;
    k->FirmaId = std::move(firma);
    k->Visningshus = std::move(houses);
    return Principal::For(k);
}

PrincipalPtr GuestAt(const std::string& house, const std::string& firma = "F") {
    return Principal::Guest("abc", firma, house, Now + TimeSpan::FromHours(8));
}

Showcase House(std::string id = "H1", bool offentlig = false) {
    Showcase s;
    s.Id = std::move(id);
    s.FirmaId = "F";
    s.NavnNo = "Linbakken 15";
    s.AdresseNo = "Linbakken 15, 1234 Vika";
    s.Offentlig = offentlig;
    s.ModelSha = "sha-1";
    return s;
}

TilvalgOption Opt(std::string id, PriceKind kind, int64_t amount, bool guestVisible = true) {
    TilvalgOption o;
    o.Id = std::move(id);
    o.LabelNo = "Tilvalg " + o.Id;
    o.Kind = kind;
    o.Amount = Decimal(amount);
    o.GuestVisible = guestVisible;
    return o;
}

// The three options differ in price kind, and just "intern" is hidden from guests. The base price
// of 2,000,000 without mva is what the views show as 2,500,000 with 25 percent added.
PriceList Prices() {
    PriceList l;
    l.Id = "p";
    l.BusinessId = "F";
    l.Version = "2026.1";
    l.BasePriceExMva = Decimal(2'000'000);
    l.Options = {Opt("synlig", PriceKind::Fast, 50'000), Opt("intern", PriceKind::Prosent, 6, false),
                 Opt("kledning", PriceKind::PerEnhet, 285)};
    // Replaces the 285 given above with an amount ending in a half, so that the price text has to
    // round, to 350.
    l.Options.back().Amount = *Decimal::Parse("349.5");
    return l;
}

// Keeps the order it is given, so a comparison with its result checks the order of the options as
// well as the choice.
std::vector<std::string> Ids(const std::vector<const TilvalgOption*>& options) {
    std::vector<std::string> ids;
    for (const auto* o : options)
        ids.push_back(o->Id);
    return ids;
}

TEST(Tilvalg, VisibleToStaffAllCustomersTheGuestVisibleWorkersNothing) {
    const Showcase pub = House("H1", true);
    const PriceList list = Prices();
    using V = std::vector<std::string>;
    EXPECT_EQ(Ids(Tilvalg::VisibleTo(Person(Role::Prosjektleder), &pub, &list, Now)),
              (V{"synlig", "intern", "kledning"}));
    // Role::Business sees the hidden option too: three options here, against two for private
    // customers and guests below.
    EXPECT_EQ(Ids(Tilvalg::VisibleTo(Person(Role::Business), &pub, &list, Now)).size(), 3u);
    EXPECT_EQ(Ids(Tilvalg::VisibleTo(Person(Role::Privat, std::nullopt), &pub, &list, Now)),
              (V{"synlig", "kledning"}));
    EXPECT_EQ(Ids(Tilvalg::VisibleTo(GuestAt("H1"), &pub, &list, Now)), (V{"synlig", "kledning"}));
    EXPECT_TRUE(Tilvalg::VisibleTo(Person(Role::Arbeider), &pub, &list, Now).empty());
    EXPECT_TRUE(
        Tilvalg::VisibleTo(Person(Role::Prosjektleder, "G"), &pub, &list, Now).empty());  // other firm
    EXPECT_TRUE(Tilvalg::VisibleTo(GuestAt("H2"), &pub, &list, Now).empty());
    EXPECT_TRUE(Tilvalg::VisibleTo(nullptr, &pub, &list, Now).empty());
    EXPECT_TRUE(Tilvalg::VisibleTo(Person(Role::Business), nullptr, &list, Now).empty());
    EXPECT_TRUE(Tilvalg::VisibleTo(Person(Role::Business), &pub, nullptr, Now).empty());
    // The house's own allow list narrows what customers see, not what staff see.
    Showcase narrowed = pub;
    // Both conditions must hold for a guest: "intern" is on this list but is not guest visible,
    // and "synlig" is guest visible but not on the list, so one option remains.
    narrowed.GuestVisibleOptionIds = std::vector<std::string>{"kledning", "intern"};
    EXPECT_EQ(Ids(Tilvalg::VisibleTo(GuestAt("H1"), &narrowed, &list, Now)), (V{"kledning"}));
    EXPECT_EQ(Ids(Tilvalg::VisibleTo(Person(Role::Business), &narrowed, &list, Now)).size(), 3u);
    // A list of another firm shows nothing here; one of no firm shows on any house.
    PriceList other = list;
    other.BusinessId = "G";
    EXPECT_TRUE(Tilvalg::VisibleTo(Person(Role::Business), &pub, &other, Now).empty());
    other.BusinessId = "";
    EXPECT_EQ(Ids(Tilvalg::VisibleTo(Person(Role::Business), &pub, &other, Now)).size(), 3u);
}

TEST(GuestView, GuestSeesTheHouseWithPricesButNotAnotherFirmsName) {
    DeviceCulture::Set(",", "\u2212");
    const Showcase h = House();
    const PriceList list = Prices();
    Firma f{"F", "Vensa Bygg AS", "000000000", "p"};
    Firma g{"G", "Annet Bygg AS", "000000001", ""};
    const std::vector<std::string> layers{"Vegger", "Tak"};
    const auto v = GuestView::Of(GuestAt("H1"), &h, &list, &f, &layers, Now);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->GeometrySha(), "sha-1");
    EXPECT_EQ(v->LayersNo(), layers);
    EXPECT_EQ(v->EstimatedPriceIncMva(), Decimal(2'500'000));
    EXPECT_EQ(v->BusinessNameNo(), "Vensa Bygg AS");
    ASSERT_EQ(v->Options().size(), 2u);
    EXPECT_EQ(v->Options()[0].PriceNo, "50\u00A0000 kr eks. mva");
    EXPECT_EQ(v->Options()[1].PriceNo, "350 kr per enhet eks. mva");
    // Firm "G" owns neither the house nor the list, so the view is still given but the name is
    // left out.
    EXPECT_FALSE(GuestView::Of(GuestAt("H1"), &h, &list, &g, nullptr, Now)->BusinessNameNo().has_value());
    EXPECT_FALSE(
        GuestView::Of(GuestAt("H1"), &h, &list, nullptr, nullptr, Now)->BusinessNameNo().has_value());
    EXPECT_TRUE(GuestView::Of(GuestAt("H1"), &h, &list, nullptr, nullptr, Now)->LayersNo().empty());
    // Once the visit is over there is nothing to see.
    EXPECT_FALSE(
        GuestView::Of(GuestAt("H1"), &h, &list, &f, nullptr, Now + TimeSpan::FromHours(8)).has_value());
    EXPECT_EQ(GuestView::PriceNoFor(Opt("x", PriceKind::Prosent, 6)), "6 %");
    TilvalgOption half = Opt("y", PriceKind::Prosent, 0);
    half.Amount = *Decimal::Parse("12.50");
    EXPECT_EQ(GuestView::PriceNoFor(half), "12,5 %");
    DeviceCulture::Reset();
    ASSERT_EQ(GuestView::AllowListName().size(), 5u);
    EXPECT_EQ(GuestView::AllowListName()[3],
              (std::pair<std::string, std::string>{"EstimatedPriceIncMva", "estimated_price"}));
}

TEST(GuestView, PrivateCustomersNeedAPublicOrAGivenHouse) {
    const Showcase closed = House("H1", false);
    const PriceList list = Prices();
    EXPECT_FALSE(
        GuestView::Of(Person(Role::Privat, std::nullopt), &closed, &list, nullptr, nullptr, Now).has_value());
    // The same closed house opens once "H1" is among the person's own houses.
    EXPECT_TRUE(
        GuestView::Of(Person(Role::Privat, std::nullopt, {"H1"}), &closed, &list, nullptr, nullptr, Now)
            .has_value());
    EXPECT_FALSE(GuestView::Of(Person(Role::Arbeider), &closed, &list, nullptr, nullptr, Now).has_value());
    PriceList noBase = list;
    // Without a base price the estimate is empty instead of zero, and the view and its options
    // remain.
    noBase.BasePriceExMva = Decimal();
    const auto v = GuestView::Of(Person(Role::Prosjektleder), &closed, &noBase, nullptr, nullptr, Now);
    ASSERT_TRUE(v.has_value());
    EXPECT_FALSE(v->EstimatedPriceIncMva().has_value());
    EXPECT_EQ(v->Options().size(), 3u);
    EXPECT_FALSE(GuestView::Of(Person(Role::Prosjektleder), &closed, nullptr, nullptr, nullptr, Now)
                     ->EstimatedPriceIncMva()
                     .has_value());
}

// The issue hour also goes into the code, so invites from different hours get different codes. A
// used invite is redeemed one hour after issue, whatever its lifetime.
GuestInvite Invite(const std::string& house, int issuedHour, int expiresInHours, bool used = false,
                   const std::string& firm = "F") {
    const auto issued = DateTimeOffset::FromParts(2026, 5, 4, issuedHour, 0, 0, TimeSpan::FromHours(2));
    GuestInvite i = GuestInvite::Issue("code" + std::to_string(issuedHour), firm, house, issued,
                                       TimeSpan::FromHours(expiresInHours));
    if (used) i.RedeemedAt = issued + TimeSpan::FromHours(1);
    return i;
}

TEST(SalesView, SellerSeesHousesFromPricesAndLinksNewestFirst) {
    const Showcase h1 = House("H1"), other = [] {
        Showcase s = House("H9");
        s.FirmaId = "G";
        return s;
    }();
    const PriceList list = Prices();
    // Issued at 09, 08, 10, 07 and 11 on the same day, with Now at 12. The first runs until 7 May
    // at 09:00, while the two one-hour invites ended at 09 and 11.
    const GuestInvite active = Invite("H1", 9, 72), usedAndExpired = Invite("H1", 8, 1, true),
                      expired = Invite("H1", 10, 1), elsewhere = Invite("H7", 7, 72),
                      foreign = Invite("H1", 11, 72, false, "G");
    // Not in order of time, so the view has to sort. Newest first gives 10, 09, 08 and 07; the one
    // from 11 belongs to firm "G" and is left out.
    const std::vector<const GuestInvite*> invites{&usedAndExpired, &active, &expired, &elsewhere, &foreign};
    const auto v = SalesView::For(Person(Role::Prosjektleder), {&h1, &other, nullptr}, &list, invites, Now);
    ASSERT_TRUE(v.has_value());
    ASSERT_EQ(v->Houses.size(), 1u);
    EXPECT_EQ(v->Houses[0].Id, "H1");
    EXPECT_EQ(v->Houses[0].FraIncMva, Decimal(2'500'000));
    // Counts the options a guest may see, so "intern" is not included although this seller may see
    // it.
    EXPECT_EQ(v->Houses[0].Tilvalg, 2);
    EXPECT_TRUE(v->MayShareLink);
    EXPECT_EQ(v->PriceListNo, "Prisliste 2026.1");  // valid to the end of time: no date
    ASSERT_EQ(v->Links.size(), 4u);
    EXPECT_EQ(v->Links[0].StateNo, "utløpt");  // issued 10:00
    EXPECT_FALSE(v->Links[0].Active);
    EXPECT_EQ(v->Links[1].StateNo, "aktiv til 07.05 kl. 09:00");
    EXPECT_TRUE(v->Links[1].Active);
    EXPECT_EQ(v->Links[1].HouseNo, "Linbakken 15");
    // This invite was redeemed and is also past its end; used takes precedence over expired.
    EXPECT_EQ(v->Links[2].StateNo, "brukt");
    EXPECT_EQ(v->Links[3].HouseNo, "H7");  // not among the seller's houses

    PriceList dated = list;
    // At offset -01:00 this is already 1 January in UTC, so the expected 31.12 shows that the date
    // is taken in the value's own offset.
    dated.ValidTo = DateTimeOffset::FromParts(2026, 12, 31, 23, 30, 0, TimeSpan::FromHours(-1));
    EXPECT_EQ(SalesView::For(Person(Role::Business), {}, &dated, {}, Now)->PriceListNo,
              "Prisliste 2026.1, gyldig til 31.12.2026");
    // The house is still listed without a price list; what comes from the list turns empty or
    // zero.
    const auto bare = SalesView::For(Person(Role::Business), {&h1}, nullptr, {}, Now);
    ASSERT_TRUE(bare.has_value());
    EXPECT_FALSE(bare->PriceListNo.has_value());
    EXPECT_FALSE(bare->Houses[0].FraIncMva.has_value());
    EXPECT_EQ(bare->Houses[0].Tilvalg, 0);
}

TEST(SalesView, OnlyFirmAndLeadersGetOne) {
    // The house is public and the guest is visiting it, so the refusals below do not come from the
    // house.
    const Showcase h1 = House("H1", true);
    const PriceList list = Prices();
    EXPECT_FALSE(SalesView::For(Person(Role::Arbeider), {&h1}, &list, {}, Now).has_value());
    EXPECT_FALSE(SalesView::For(Person(Role::Privat, std::nullopt), {&h1}, &list, {}, Now).has_value());
    EXPECT_FALSE(SalesView::For(GuestAt("H1"), {&h1}, &list, {}, Now).has_value());
    EXPECT_FALSE(SalesView::For(nullptr, {&h1}, &list, {}, Now).has_value());
    EXPECT_TRUE(SalesView::For(Person(Role::Business), {&h1}, &list, {}, Now).has_value());
}

TEST(SketchRules, ScannedNumbersAreRoundedAndMarked) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    struct Length {
        double mm;
        const char* skisse;
        const char* presis;
    };
    // The sketch form has one decimal in metres and rounds halves away from zero: 1250 mm is 1.25
    // m and becomes 1,3. It starts from the raw value: 2449.5 gives 2,4 although the precise form
    // shows 2450, which on its own would give 2,5.
    const Length lengths[] = {{1234, "ca. 1,2 m", "1234 mm"},
                              {1250, "ca. 1,3 m", "1250 mm"},
                              {2449, "ca. 2,4 m", "2449 mm"},
                              {2450, "ca. 2,5 m", "2450 mm"},
                              {2449.5, "ca. 2,4 m", "2450 mm"},
                              {40, "ca. 0,0 m", "40 mm"},
                              {nan, "—", "—"},
                              {inf, "—", "—"}};
    for (const auto& c : lengths) {
        EXPECT_EQ(SketchRules::LengthNo(c.mm, Fidelity::Skisse), c.skisse) << c.mm;
        EXPECT_EQ(SketchRules::LengthNo(c.mm, Fidelity::Presis), c.presis) << c.mm;
    }
    struct Area {
        double m2;
        const char* skisse;
        const char* presis;
    };
    // Sketch areas go to the nearest half square metre: 12.3 doubles to 24.6, rounds to 25 and
    // halves to 12.5, while 12.2 goes by 24.4 and 24 to 12. The tie at 12.25 goes up, and a whole
    // result has no decimals.
    const Area areas[] = {{12.3, "ca. 12,5 m²", "12,30 m²"},
                          {12.2, "ca. 12 m²", "12,20 m²"},
                          {12.25, "ca. 12,5 m²", "12,25 m²"},
                          {0.2, "ca. 0 m²", "0,20 m²"},
                          {-inf, "—", "—"}};
    for (const auto& c : areas) {
        EXPECT_EQ(SketchRules::AreaNo(c.m2, Fidelity::Skisse), c.skisse) << c.m2;
        EXPECT_EQ(SketchRules::AreaNo(c.m2, Fidelity::Presis), c.presis) << c.m2;
    }
    // Values that round to nothing read as a plain zero, never as "-0".
    struct SignedZero {
        const char* what;
        std::string text;
        const char* expected;
    };
    // The texts are made while the table is built, so a row needs its own label for the failure
    // message. -40 mm is -0.04 m, which has a sign until it is rounded to one decimal, so the sign
    // can be judged only after rounding.
    const SignedZero zeros[] = {
        {"sketch length -40 mm", SketchRules::LengthNo(-40, Fidelity::Skisse), "ca. 0,0 m"},
        {"sketch length -0", SketchRules::LengthNo(-0.0, Fidelity::Skisse), "ca. 0,0 m"},
        {"length -0.4 mm", SketchRules::LengthNo(-0.4, Fidelity::Presis), "0 mm"},
        {"length -0", SketchRules::LengthNo(-0.0, Fidelity::Presis), "0 mm"},
        {"sketch area -0.2 m²", SketchRules::AreaNo(-0.2, Fidelity::Skisse), "ca. 0 m²"},
        {"sketch area -0", SketchRules::AreaNo(-0.0, Fidelity::Skisse), "ca. 0 m²"},
        {"area -0.001 m²", SketchRules::AreaNo(-0.001, Fidelity::Presis), "0,00 m²"},
        {"area -0", SketchRules::AreaNo(-0.0, Fidelity::Presis), "0,00 m²"},
        // A negative value that does not round to zero keeps its sign.
        {"sketch length -1250 mm", SketchRules::LengthNo(-1250, Fidelity::Skisse), "ca. -1,3 m"},
        {"area -0.005 m²", SketchRules::AreaNo(-0.005, Fidelity::Presis), "-0,01 m²"},
    };
    for (const auto& c : zeros)
        EXPECT_EQ(c.text, c.expected) << c.what;
    // The device's own number style plays no part.
    DeviceCulture::Set(",", "\u2212");
    EXPECT_EQ(SketchRules::LengthNo(1234, Fidelity::Skisse), "ca. 1,2 m");
    DeviceCulture::Reset();
    EXPECT_EQ(SketchRules::LengthNo(1234, Fidelity::Skisse), "ca. 1,2 m");
    EXPECT_EQ(SketchRules::Comma("1.2.3"), "1,2,3");
}

}  // namespace
}  // namespace tommerly::core
