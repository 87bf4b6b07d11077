#include "app/screens/features/feature_texts.h"

#include <gtest/gtest.h>

#include <set>

#include "app/screens/features/feature_tab.h"
#include "core/checklists/checklist_item.h"
#include "core/pricing/tilvalg_option.h"

namespace tommerly::app {
namespace {

// The value is rounded to whole millimetres before the sign is chosen, so -0.4 gives "0 mm" and
// 12.6 gives "+13 mm". The minus is U+2212, not a hyphen.
TEST(FeatureTexts, SignedDeviations) {
    struct Case {
        double mm;
        const char* text;
    } cases[] = {
        {-3.4, "\u22123 mm"}, {3, "+3 mm"},   {0, "0 mm"},      {-0.4, "0 mm"},
        {0.4, "0 mm"},        {-0.0, "0 mm"}, {12.6, "+13 mm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FeatureTexts::Signed(c.mm), c.text) << c.mm;
}

// Parts are joined by a middle dot. An instrument takes the place of the tolerance, so "lodd"
// gives "±10 mm" only without one, and an unknown tolerance key adds nothing.
TEST(FeatureTexts, ChecklistDetailLines) {
    struct Case {
        std::optional<std::string> instrument;
        std::optional<std::string> tolerance;
        bool photo;
        core::Source source;
        const char* line;
    } cases[] = {
        {"Fuktmåler", "lodd", false, core::Source::Verbatim, "Fuktmåler"},
        {std::nullopt, "lodd", true, core::Source::Verbatim, "±10 mm · foto kreves"},
        {std::nullopt, "no such key", false, core::Source::Komponert, "komponert"},
        {std::nullopt, std::nullopt, false, core::Source::Komponert, "komponert"},
        {std::nullopt, std::string(""), true, core::Source::Komponert, "foto kreves · komponert"},
        {std::nullopt, std::nullopt, false, core::Source::Verbatim, ""},
    };
    for (const auto& c : cases) {
        core::ChecklistItem item;
        item.InstrumentNo = c.instrument;
        item.ToleranceKey = c.tolerance;
        item.PhotoRequired = c.photo;
        item.Source = c.source;
        EXPECT_EQ(FeatureTexts::DetailLine(item), c.line) << c.line;
    }
}

TEST(FeatureTexts, PriceBasisAndDeviationIds) {
    core::TilvalgOption o;
    EXPECT_EQ(FeatureTexts::PriceBasis(o), "fast sum");
    o.Kind = core::PriceKind::Prosent;
    EXPECT_EQ(FeatureTexts::PriceBasis(o), "% av grunnpris");
    o.PercentOfGroupId = "kjokken";
    EXPECT_EQ(FeatureTexts::PriceBasis(o), "% av kjokken");
    o.Kind = core::PriceKind::PerEnhet;
    o.Quantity = core::Quantity::VeggArealM2;
    EXPECT_EQ(FeatureTexts::PriceBasis(o), "kr per m² vegg");
    o.Quantity = core::Quantity::AntallVinduer;
    EXPECT_EQ(FeatureTexts::PriceBasis(o), "kr per vindu");
    o.Quantity = core::Quantity::AntallDorer;
    EXPECT_EQ(FeatureTexts::PriceBasis(o), "kr per dør");
}

// Without an open project only the tabs that need none show.
TEST(FeatureTab, WhoSeesWhichTab) {
    const std::set<core::Can> leader = {core::Can::ViewProject, core::Can::RecordObservation,
                                        core::Can::ConfigureTilvalg, core::Can::EditPriceList};
    const auto may = [&](core::Can c) { return leader.contains(c); };
    std::string open, closed;
    // The cast relies on the tabs being numbered from 0 without gaps.
    for (int i = 0; i < TabCount; ++i) {
        const Tab t = static_cast<Tab>(i);
        // Each label is followed by a space, which is why the expected strings end in one.
        if (TabShown(t, true, may)) open += std::string(TabLabel(t)) + " ";
        if (TabShown(t, false, may)) closed += std::string(TabLabel(t)) + " ";
    }
    EXPECT_EQ(open, "Kontroll Sjekk Avvik Tilvalg KS Priser ");
    EXPECT_EQ(closed, "Kontroll Tilvalg Priser ");
    EXPECT_FALSE(TabShown(Tab::Kontroll, true, [](core::Can) { return false; }));
    // The showcase right is enough for Kontroll with no project open, though the leader's set
    // above does not hold it.
    EXPECT_TRUE(TabShown(Tab::Kontroll, false, [](core::Can c) { return c == core::Can::ViewShowcase; }));
    // The screen name is not the tab's label, which reads "Priser".
    EXPECT_STREQ(TabScreenName(Tab::Innstillinger), "Innstillinger");
}

}  // namespace
}  // namespace tommerly::app
