// The price list the app package carries, priced on the demo house as the options tab prices it.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/storage/price_store.h"
#include "core/model/element_index.h"
#include "core/model/element_list_reader.h"
#include "core/pricing/tilvalg.h"
#include "engine/platform/platform.h"
#include "support/temp_dir.h"

namespace tommerly::app {
namespace {

using core::Decimal;
using core::Quantity;

std::string ReadAsset(const char* name) {
    std::ifstream in(std::string(TOMMERLY_ASSETS_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(PackagedPrices, TheDemoHouseIsPricedFromTheBasePriceUp) {
    testing::TempDir data;
    engine::Platform platform;
    platform.Log.SetPrinting(false);
    platform.PackageFolder = TOMMERLY_ASSETS_DIR;
    platform.DataFolder = data.Path();
    const std::optional<core::PriceList> list = PriceStore::LoadPrices(platform);
    ASSERT_TRUE(list);
    EXPECT_EQ(PriceStore::ToJson(*list), ReadAsset("tilvalg.json")) << "written the way the app writes it";
    // A two-storey timber-frame house of about 160 m², ex. VAT.
    EXPECT_EQ(list->BasePriceExMva, Decimal(3'400'000));
    EXPECT_EQ(list->MvaRate, *Decimal::Parse("0.25"));

    const core::ElementIndex index(core::ElementListReader::Read(ReadAsset("elements.json")));
    const core::Quantities q = core::Tilvalg::QuantitiesFrom(&index);
    // Walls: 14 panels by their specified length × height, in m²:
    //   ground floor  4 × 5.000 × 2.500 = 50.000, 2 × 7.496 × 2.500 = 37.480, 2 inner 4.748 × 2.500 = 23.740
    //   first floor   4 × 5.000 × 2.712 = 54.240, 2 × 7.496 × 2.712 = 40.658304
    //   sum 206.118304 → 206.1.   Roof: 2 faces of 10.800 × 4.525 = 97.74 → 97.7.
    //   Windows 21, doors 5; floor area is never measured.
    const core::Quantities expected = {{Quantity::VeggArealM2, 206.1},
                                       {Quantity::TakArealM2, 97.7},
                                       {Quantity::AntallVinduer, 21},
                                       {Quantity::AntallDorer, 5}};
    EXPECT_EQ(q, expected);

    const auto now = core::DateTimeOffset::FromParts(2026, 3, 2, 10, 0, 0, core::TimeSpan::FromHours(1));
    const core::Quote quote = core::Tilvalg::Build(
        &*list,
        {"kledning-standard", "kledning-ferdigmalt", "vindu-trelags", "dor-hoveddor", "tak-betongstein",
         "gulv-varme", "vindu-prosjektering", "montasje-vinter", "rigg-drift"},
        &q, now);
    // By hand, every computed amount rounded to whole kroner, halves away from zero:
    //   kledning-standard    standard, in the base price                     no line
    //   kledning-ferdigmalt  285 kr × 206.1 m² vegg   = 58 738.5        →   58 739
    //   vindu-trelags        4 850 kr × 21 vinduer                      =  101 850
    //   dor-hoveddor         fixed                                      =   28 500
    //   tak-betongstein      320 kr × 97.7 m² tak                       =   31 264
    //   gulv-varme           850 kr per m² gulv, no floor area          →        0, unpriced
    //   then the percentages, in order:
    //   vindu-prosjektering  8 % of the "vinduer" lines, 101 850 = 8 148
    //   montasje-vinter      4.5 % of the "kledning" lines, 58 739 = 2 643.255 → 2 643
    //   rigg-drift           6 % of the base price, 3 400 000         =  204 000
    //   options  58 739 + 101 850 + 28 500 + 31 264 + 0 + 8 148 + 2 643 + 204 000 = 435 144
    //   ex. VAT  3 400 000 + 435 144 = 3 835 144
    //   VAT      3 835 144 × 0.25 = 958 786
    //   in all   3 835 144 + 958 786 = 4 793 930
    struct Line {
        const char* Id;
        int64_t Amount;
        bool Known;
    };
    const std::vector<Line> lines = {
        {"kledning-ferdigmalt", 58'739, true},
        {"vindu-trelags", 101'850, true},
        {"dor-hoveddor", 28'500, true},
        {"tak-betongstein", 31'264, true},
        {"gulv-varme", 0, false},
        {"vindu-prosjektering", 8'148, true},
        {"montasje-vinter", 2'643, true},
        {"rigg-drift", 204'000, true},
    };
    ASSERT_EQ(quote.Lines.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].Id);
        EXPECT_EQ(quote.Lines[i].OptionId, lines[i].Id);
        EXPECT_EQ(quote.Lines[i].AmountExMva, Decimal(lines[i].Amount));
        EXPECT_EQ(quote.Lines[i].QuantityKnown, lines[i].Known);
    }
    EXPECT_EQ(quote.BaseExMva, Decimal(3'400'000));
    EXPECT_EQ(quote.OptionsExMva(), Decimal(435'144));
    EXPECT_EQ(quote.TotalExMva(), Decimal(3'835'144));
    EXPECT_EQ(quote.Mva(), Decimal(958'786));
    EXPECT_EQ(quote.TotalIncMva(), Decimal(4'793'930));
    EXPECT_EQ(quote.HeadlineNo(),
              "Estimat i alt: 4\u00A0793\u00A0930 kr inkl. mva — 1 tilvalg mangler mengde");

    // With nothing chosen the estimate is the base price with VAT: 3 400 000 × 1.25 = 4 250 000.
    const core::Quote bare = core::Tilvalg::Build(&*list, {}, &q, now);
    EXPECT_EQ(bare.TotalIncMva(), Decimal(4'250'000));
}

}  // namespace
}  // namespace tommerly::app
