#include "core/pricing/tilvalg.h"

#include <gtest/gtest.h>

#include "core/common/device_culture.h"

namespace tommerly::core {
namespace {

// A fixed time is passed in so that quotes do not depend on the clock of the machine.
const DateTimeOffset Now = DateTimeOffset::FromParts(2026, 5, 4, 12, 0, 0, TimeSpan::FromHours(2));

// Dereferences the result unchecked, so the text must be a valid number.
Decimal D(const char* s) {
    return *Decimal::Parse(s);
}

ElementPtr El(int id, std::string kind, std::optional<std::vector<double>> dims,
              std::optional<double> length = {}, std::optional<double> height = {}, std::string family = "") {
    auto e = std::make_shared<Element>();
    e->Id = id;
    e->Kind = std::move(kind);
    e->DimsMm = std::move(dims);
    // A Spec is attached only when a length, a height or a family is given, so an element built
    // from extents alone has none, and code that reads Spec must cope with that.
    if (length || height || !family.empty()) {
        Spec s;
        s.Length = length;
        s.Height = height;
        s.Family = std::move(family);
        e->Spec = s;
    }
    return e;
}

// The amount is passed as text so that 349.50 reaches Decimal exactly. IsStandard and GuestVisible
// keep their defaults.
TilvalgOption Opt(std::string id, PriceKind kind, const char* amount, Quantity q = Quantity::None,
                  std::string group = "", std::string percentOf = "") {
    TilvalgOption o;
    o.Id = std::move(id);
    o.LabelNo = "Tilvalg " + o.Id;
    o.Kind = kind;
    o.Amount = D(amount);
    o.Quantity = q;
    o.GroupId = std::move(group);
    o.PercentOfGroupId = std::move(percentOf);
    return o;
}

TEST(Tilvalg, QuantitiesComeFromWallsRoofsWindowsAndDoors) {
    // Without stated sizes a wall takes its two largest extents, so the 198 mm thickness drops out
    // wherever it stands: 6.0 × 2.4 = 14.4 m². Two such walls make the 28.8 below. The family name
    // of an opening must match exactly.
    const ElementIndex index({
        El(1, "wall", std::vector<double>{198, 2400, 6000}, 6000, 2400),  // 14.4 from the stated sizes
        El(2, "wall", std::vector<double>{2400, 198, 6000}),              // 14.4 from the extents
        El(3, "wall", std::vector<double>{198}),                          // skipped: one extent only
        El(4, "wall", std::nullopt, 2500, std::nullopt),                  // no height, no extents
        El(5, "roof", std::vector<double>{5000, 8000, 200}, 1000, 1000),  // spec ignored: 40
        El(6, "opening", std::vector<double>{1190, 1190, 150}, {}, {}, "Vindu"),
        El(7, "opening", std::vector<double>{990, 2090, 150}, {}, {}, "Dør"),
        El(8, "opening", std::nullopt, {}, {}, "vindu"),   // letter case differs
        El(9, "opening", std::nullopt, {}, {}, "Vindu "),  // trailing space
        El(10, "truss", std::nullopt, {}, {}, "Vindu"),    // not an opening
    });
    const Quantities q = Tilvalg::QuantitiesFrom(&index);
    EXPECT_DOUBLE_EQ(q.at(Quantity::VeggArealM2), 28.8);
    EXPECT_DOUBLE_EQ(q.at(Quantity::TakArealM2), 40);
    EXPECT_EQ(q.at(Quantity::AntallVinduer), 1);
    EXPECT_EQ(q.at(Quantity::AntallDorer), 1);
    EXPECT_FALSE(q.contains(Quantity::GulvArealM2));

    // A model without walls or roofs has no area entries at all, while the counts are present as
    // zero. A missing key means unknown; zero is a known amount.
    const ElementIndex bare({El(1, "opening", std::nullopt)});
    const Quantities none = Tilvalg::QuantitiesFrom(&bare);
    EXPECT_FALSE(none.contains(Quantity::VeggArealM2));
    EXPECT_FALSE(none.contains(Quantity::TakArealM2));
    EXPECT_EQ(none.at(Quantity::AntallVinduer), 0);
    EXPECT_TRUE(Tilvalg::QuantitiesFrom(nullptr).empty());
}

TEST(Tilvalg, AreasRoundToOneDecimalWithTiesToEven) {
    // 36.25 and 36.35 m² of wall.
    const ElementIndex a({El(1, "wall", std::vector<double>{36250, 1000})});
    // 36.25 lies halfway between 36.2 and 36.3 and goes to the even digit 2; rounding half up
    // would give 36.3. For 36.35 the even digit is 4.
    EXPECT_DOUBLE_EQ(Tilvalg::QuantitiesFrom(&a).at(Quantity::VeggArealM2), 36.2);
    const ElementIndex b({El(1, "wall", std::vector<double>{36350, 1000})});
    EXPECT_DOUBLE_EQ(Tilvalg::QuantitiesFrom(&b).at(Quantity::VeggArealM2), 36.4);
    const auto w = El(1, "wall", std::vector<double>{3333, 1000});
    // A single element keeps two decimals, 3.333 to 3.33, whereas the sum over a model keeps one.
    EXPECT_DOUBLE_EQ(*Tilvalg::ElevationAreaM2(w.get()), 3.33);
    EXPECT_FALSE(Tilvalg::ElevationAreaM2(El(1, "wall", std::vector<double>{3333}).get()).has_value());
    // An extent of zero gives no area at all, not an area of 0.
    EXPECT_FALSE(Tilvalg::ElevationAreaM2(El(1, "wall", std::vector<double>{0, 3333}).get()).has_value());
    EXPECT_FALSE(Tilvalg::ElevationAreaM2(nullptr).has_value());
}

TEST(Tilvalg, ContributionOfOneElement) {
    const auto roof = El(1, "roof", std::vector<double>{5000, 8000}, 2000, 3000);
    const auto wall = El(2, "wall", std::vector<double>{6000, 2400, 198});
    const auto window = El(3, "opening", std::vector<double>{1190, 1190}, {}, {}, "Vindu");
    const auto door = El(4, "opening", std::nullopt, {}, {}, "Dør");
    // The stated sizes are read here.
    EXPECT_EQ(Tilvalg::ContributionOf(roof.get(), Quantity::TakArealM2), 6.0);
    EXPECT_EQ(Tilvalg::ContributionOf(wall.get(), Quantity::VeggArealM2), 14.4);
    EXPECT_FALSE(Tilvalg::ContributionOf(wall.get(), Quantity::TakArealM2).has_value());
    EXPECT_EQ(Tilvalg::ContributionOf(window.get(), Quantity::AntallVinduer), 1);
    EXPECT_FALSE(Tilvalg::ContributionOf(window.get(), Quantity::AntallDorer).has_value());
    EXPECT_EQ(Tilvalg::ContributionOf(door.get(), Quantity::AntallDorer), 1);
    EXPECT_FALSE(Tilvalg::ContributionOf(wall.get(), Quantity::GulvArealM2).has_value());
    EXPECT_FALSE(Tilvalg::ContributionOf(wall.get(), Quantity::None).has_value());
    EXPECT_FALSE(Tilvalg::ContributionOf(nullptr, Quantity::VeggArealM2).has_value());
    EXPECT_EQ(Tilvalg::LabelFor(Quantity::AntallDorer), "dører");
    EXPECT_EQ(Tilvalg::LabelFor(Quantity::VeggArealM2), "m² vegg");
    EXPECT_EQ(Tilvalg::LabelFor(Quantity::None), "");
    EXPECT_EQ(Tilvalg::LabelFor(static_cast<Quantity>(9)), "");
    // After "per" a counted thing is one of it; an area word stays.
    EXPECT_EQ(Tilvalg::PerUnitFor(Quantity::AntallVinduer), "vindu");
    EXPECT_EQ(Tilvalg::PerUnitFor(Quantity::AntallDorer), "dør");
    EXPECT_EQ(Tilvalg::PerUnitFor(Quantity::TakArealM2), "m² tak");
}

TEST(Quote, MoneyIsExactAndRoundedHalfAwayFromZero) {
    PriceList list;
    list.Id = "p";
    list.Version = "2026.1";
    list.BasePriceExMva = Decimal(2'000'000);
    list.Options = {Opt("fast", PriceKind::Fast, "50000"),
                    Opt("kledning", PriceKind::PerEnhet, "349.50", Quantity::VeggArealM2),
                    Opt("vinter", PriceKind::Prosent, "10")};
    // No quantities are needed for a fixed price. Traced: 2 000 000 + 50 000 = 2 050 000, 25 % of
    // that is 512 500, and the sum is 2 562 500.
    const Quote q = Tilvalg::Build(&list, {"fast"}, nullptr, Now);
    EXPECT_EQ(q.TotalExMva(), Decimal(2'050'000));
    EXPECT_EQ(q.Mva(), Decimal(512'500));
    EXPECT_EQ(q.TotalIncMva(), Decimal(2'562'500));
    // Thousands are separated by no-break spaces, so an amount cannot be split across lines and a
    // search with an ordinary space will not match.
    EXPECT_EQ(q.HeadlineNo(), "Estimat i alt: 2\u00A0562\u00A0500 kr inkl. mva");
    EXPECT_EQ(q.PriceListVersion, "2026.1");
    EXPECT_TRUE(q.At.SameClockAndOffset(Now));
    EXPECT_EQ(q.ExclusionsNo.size(), 3u);

    const Quantities walls{{Quantity::VeggArealM2, 36.2}};
    // 349.50 × 36.2 = 12 651.90, which is rounded to whole kroner on the line itself, so totals
    // add up from the amounts shown.
    const QuoteLine line = Tilvalg::LineFor(list.Options[1], &walls);
    EXPECT_EQ(line.AmountExMva, Decimal(12'652));  // 12 651.90
    EXPECT_TRUE(line.QuantityKnown);
    EXPECT_EQ(line.QuantityValue, 36.2);
    EXPECT_EQ(line.QuantityLabelNo, "m² vegg");

    list.BasePriceExMva = Decimal(1'000'005);
    const Quote p = Tilvalg::Build(&list, {"vinter"}, nullptr, Now);
    ASSERT_EQ(p.Lines.size(), 1u);
    // 10 % of 1 000 005 is 100 000.5. Rounding ties to even would give 100 000, so this input
    // tells the two rules apart. The option names no group and here works on the base price.
    EXPECT_EQ(p.Lines[0].AmountExMva, Decimal(100'001));  // 100 000.5
    EXPECT_EQ(p.Lines[0].UnitAmount, Decimal(10));
    // A missing list is a caller's mistake and throws, while missing quantities are allowed.
    EXPECT_THROW(Tilvalg::Build(nullptr, {}, nullptr, Now), std::invalid_argument);
}

TEST(Quote, PercentagesApplyToTheirGroupInOrder) {
    PriceList list;
    list.Options = {Opt("v1", PriceKind::Fast, "40000", Quantity::None, "vinduer"),
                    Opt("p1", PriceKind::Prosent, "10", Quantity::None, "tillegg", "vinduer"),
                    Opt("p2", PriceKind::Prosent, "50", Quantity::None, "x", "tillegg"),
                    Opt("tom", PriceKind::Prosent, "10", Quantity::None, "", "ingen"),
                    Opt("std", PriceKind::Fast, "99"),
                    Opt("gulv", PriceKind::PerEnhet, "850", Quantity::GulvArealM2)};
    list.Options[4].IsStandard = true;
    // The second percentage's group holds the first percentage line.
    const Quote forward = Tilvalg::Build(&list, {"p2", "v1", "p1", "tom", "std", "nope"}, nullptr, Now);
    // Six ids give four lines: std is already standard and adds nothing, and nope is not in the
    // list. Neither is an error.
    ASSERT_EQ(forward.Lines.size(), 4u);
    EXPECT_EQ(forward.Lines[0].OptionId, "v1");  // fixed and per-unit lines first
    EXPECT_EQ(forward.Lines[1].OptionId, "p2");
    EXPECT_EQ(forward.Lines[1].AmountExMva, Decimal());  // p1 is not in the quote yet
    // 10 % of the 40 000 in the group vinduer.
    EXPECT_EQ(forward.Lines[2].AmountExMva, Decimal(4000));
    EXPECT_EQ(forward.Lines[3].AmountExMva, Decimal());  // a group with no chosen lines
    const Quote reverse = Tilvalg::Build(&list, {"v1", "p1", "p2"}, nullptr, Now);
    // Now p1 is priced first at 4000, and p2 takes 50 % of it.
    EXPECT_EQ(reverse.Lines[2].AmountExMva, Decimal(2000));
    // Twice chosen, twice priced.
    EXPECT_EQ(Tilvalg::Build(&list, {"v1", "v1"}, nullptr, Now).OptionsExMva(), Decimal(80'000));
    // Floor area is never known: the line stays, unpriced, and the headline says so.
    const Quote unpriced = Tilvalg::Build(&list, {"gulv", "v1"}, nullptr, Now);
    ASSERT_EQ(unpriced.Unpriced().size(), 1u);
    EXPECT_FALSE(unpriced.Lines[0].QuantityKnown);
    EXPECT_EQ(unpriced.Lines[0].AmountExMva, Decimal());
    // The unpriced line adds nothing to the total: 40 000 plus 25 % is 50 000.
    EXPECT_EQ(unpriced.HeadlineNo(),
              "Estimat i alt: 50\u00A0000 kr inkl. mva \u2014 1 tilvalg mangler mengde");
}

TEST(QuoteLine, TextsReadAsSentences) {
    DeviceCulture::Set(",", "\u2212");
    QuoteLine pct;
    pct.LabelNo = "Vintertillegg";
    pct.Kind = PriceKind::Prosent;
    pct.UnitAmount = D("12.50");
    pct.AmountExMva = Decimal(3125);
    EXPECT_EQ(pct.TextNo(), "Vintertillegg: +12,5 % (3\u00A0125 kr)");
    QuoteLine per;
    per.LabelNo = "Kledning";
    per.Kind = PriceKind::PerEnhet;
    per.UnitAmount = D("349.50");
    per.QuantityValue = 36.25;
    per.QuantityLabelNo = "m² vegg";
    per.AmountExMva = Decimal(12'669);
    EXPECT_EQ(per.TextNo(), "Kledning: 350 kr \u00D7 36,3 m² vegg = 12\u00A0669 kr");
    per.QuantityKnown = false;
    EXPECT_EQ(per.TextNo(),
              "Kledning: 350 kr per m² vegg \u2014 mengde mangler i modellen, må prissettes manuelt");
    per.LabelNo = "Sprosser";
    per.QuantityLabelNo = "vinduer";
    per.PerUnitLabelNo = "vindu";
    EXPECT_EQ(per.TextNo(),
              "Sprosser: 350 kr per vindu \u2014 mengde mangler i modellen, må prissettes manuelt");
    QuoteLine fast;
    fast.LabelNo = "Hoveddør";
    fast.AmountExMva = Decimal(28'500);
    EXPECT_EQ(fast.TextNo(), "Hoveddør: 28\u00A0500 kr");
    fast.Kind = static_cast<PriceKind>(7);
    EXPECT_EQ(fast.TextNo(), "Hoveddør");
    DeviceCulture::Reset();
    EXPECT_EQ(pct.TextNo(), "Vintertillegg: +12.5 % (3\u00A0125 kr)");  // only Kr is fixed to Norwegian
    EXPECT_EQ(QuoteLine::Kr(D("999.5")), "1\u00A0000 kr");
    EXPECT_EQ(QuoteLine::Kr(Decimal(-2500)), "\u22122\u00A0500 kr");
}

TEST(Tilvalg, ForElementPricesChosenPerUnitOptionsOnOneElement) {
    PriceList list;
    list.Options = {Opt("vindu", PriceKind::PerEnhet, "4850", Quantity::AntallVinduer),
                    Opt("kledning", PriceKind::PerEnhet, "285", Quantity::VeggArealM2),
                    Opt("fast", PriceKind::Fast, "1000"), Opt("pst", PriceKind::Prosent, "5")};
    const auto window = El(3, "opening", std::vector<double>{1190, 1190}, {}, {}, "Vindu");
    const auto wall = El(2, "wall", std::vector<double>{6000, 2400, 198});
    // The same choice is used for both elements. Fixed and percentage options belong to no single
    // element and are left out, as is an unknown id.
    const std::vector<std::string> chosen{"vindu", "kledning", "fast", "pst", "nope"};
    const auto onWindow = Tilvalg::ForElement(&list, window.get(), chosen);
    ASSERT_EQ(onWindow.size(), 1u);
    EXPECT_EQ(onWindow[0].OptionId, "vindu");
    EXPECT_EQ(onWindow[0].QuantityValue, 1);
    EXPECT_EQ(onWindow[0].AmountExMva, Decimal(4850));
    EXPECT_EQ(onWindow[0].QuantityLabelNo, "vinduer");
    const auto onWall = Tilvalg::ForElement(&list, wall.get(), chosen);
    ASSERT_EQ(onWall.size(), 1u);
    EXPECT_EQ(onWall[0].AmountExMva, Decimal(4104));  // 285 × 14.4
    EXPECT_TRUE(Tilvalg::ForElement(&list, wall.get(), {"vindu"}).empty());
    // Unlike Build, this returns an empty result for a missing list or element and does not throw.
    EXPECT_TRUE(Tilvalg::ForElement(nullptr, wall.get(), chosen).empty());
    EXPECT_TRUE(Tilvalg::ForElement(&list, nullptr, chosen).empty());
}

TEST(Tilvalg, AbsurdQuantitiesAreUnpricedRatherThanThrown) {
    PriceList list;
    list.Options = {Opt("kledning", PriceKind::PerEnhet, "285", Quantity::VeggArealM2)};
    // The quantity is present in the map but 1e300 is far beyond what Decimal can hold. The
    // overflow has to end as an unknown quantity on the line, so one absurd model size does not
    // stop the whole quote.
    const Quantities huge{{Quantity::VeggArealM2, 1e300}};
    const Quote q = Tilvalg::Build(&list, {"kledning"}, &huge, Now);
    ASSERT_EQ(q.Lines.size(), 1u);
    EXPECT_FALSE(q.Lines[0].QuantityKnown);
    EXPECT_EQ(q.Unpriced().size(), 1u);
}

}  // namespace
}  // namespace tommerly::core
