#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/screens/features/amount_text.h"
#include "app/screens/features/recorded_avvik.h"
#include "core/checking/delta.h"
#include "core/common/device_culture.h"

namespace tommerly::app {
namespace {

TEST(AmountText, WhatAPriceFieldTakes) {
    struct Case {
        const char* typed;
        std::optional<core::Decimal> amount;
    } cases[] = {
        {"12.5", core::Decimal::FromScaled(125, 1)},
        {"12,5", core::Decimal::FromScaled(125, 1)},  // the decimal keyboard's comma
        {" 285 ", core::Decimal(285)},
        {"+7", core::Decimal(7)},
        {"12 500", core::Decimal(12500)},
        {"12\u00A0500,25", core::Decimal::FromScaled(1250025, 2)},
        {".5", core::Decimal::FromScaled(5, 1)},
        {"12.", core::Decimal(12)},
        {"0", core::Decimal(0)},
        {"-0", core::Decimal(0)},
        {"-5", std::nullopt},
        {"-0.01", std::nullopt},
        {"abc", std::nullopt},
        {"12a", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,2.3", std::nullopt},
        {"12 ", core::Decimal(12)},
        {"1  000", std::nullopt},
        {" 1 000", core::Decimal(1000)},
        {"1 .5", std::nullopt},
        {"1e3", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AmountText::Parse(c.typed), c.amount) << "«" << c.typed << "»";
}

// A field shows its amount as the user types it: with the device's decimal mark, at most two decimals, and
// what it shows reads back as the amount shown.
TEST(AmountText, ShownInTheDevicesNumberCulture) {
    const struct {
        const char* mark;
        core::Decimal amount;
        const char* shown;
        core::Decimal readBack;
    } cases[] = {
        {",", core::Decimal::FromScaled(18950, 2), "189,5", core::Decimal::FromScaled(1895, 1)},
        {",", core::Decimal(28500), "28500", core::Decimal(28500)},
        {",", core::Decimal::FromScaled(12345, 3), "12,35", core::Decimal::FromScaled(1235, 2)},
        {".", core::Decimal::FromScaled(18950, 2), "189.5", core::Decimal::FromScaled(1895, 1)},
        {".", core::Decimal::FromScaled(25, 2), "0.25", core::Decimal::FromScaled(25, 2)},
    };
    for (const auto& c : cases) {
        core::DeviceCulture::Set(c.mark, "\u2212");
        const std::string shown = AmountText::Format(c.amount);
        EXPECT_EQ(shown, c.shown) << "mark " << c.mark;
        EXPECT_EQ(AmountText::Parse(shown), c.readBack) << "mark " << c.mark << ", shown " << shown;
    }
    core::DeviceCulture::Reset();
}

TEST(RecordedAvvik, TheDeviationRaisedFromAnAvvikOnAnElement) {
    auto window = std::make_shared<core::Element>();
    window->Id = 3;
    window->LabelNo = "Vindu 1190 × 1190";
    window->Name = "Vegg_11_Vindu_1";
    // Spec must hold a value before Mark is written through it.
    window->Spec = core::Spec{};
    window->Spec->Mark = "11-V1";
    // All three gradings say Ok, yet deviations are raised below: the observation's verdict
    // decides, not the grade.
    const core::Delta narrow(1190, 1187, 5, core::Grade::Ok);
    const core::Delta wide(1190, 1193.46, 5, core::Grade::Ok);
    const core::Delta tiny(1190, 1189.96, 5, core::Grade::Ok);

    core::Observation o;
    o.ElementId = 3;
    o.Verdict = core::Verdict::Avvik;
    o.MeasuredMm = 1187;
    auto a = RecordedAvvik::From(o, window, narrow);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Element, window);
    EXPECT_EQ(a->DeviationMm, -3.0);
    EXPECT_EQ(a->TextNo, "Vindu 1190 × 1190 (11-V1): målt 1187 mm, prosjektert 1190 mm, avvik \u22123 mm");

    // 1193.46 - 1190 = 3.46, so both figures are shown with one decimal, as 1193,5 and +3,5.
    o.MeasuredMm = 1193.46;
    EXPECT_EQ(RecordedAvvik::From(o, window, wide)->TextNo,
              "Vindu 1190 × 1190 (11-V1): målt 1193,5 mm, prosjektert 1190 mm, avvik +3,5 mm");
    // The difference of -0.04 rounds to zero, and a rounded zero loses its minus sign.
    o.MeasuredMm = 1189.96;
    EXPECT_EQ(RecordedAvvik::From(o, window, tiny)->TextNo,
              "Vindu 1190 × 1190 (11-V1): målt 1190 mm, prosjektert 1190 mm, avvik 0 mm");
    // A grading of another value than the one recorded is not this measurement's.
    o.MeasuredMm = 1200;
    a = RecordedAvvik::From(o, window, narrow);
    EXPECT_FALSE(a->DeviationMm);
    EXPECT_EQ(a->TextNo,
              "Vindu 1190 × 1190 (11-V1): målt 1200 mm, ingen prosjektert verdi å sammenligne mot");
    o.MeasuredMm.reset();
    EXPECT_EQ(RecordedAvvik::From(o, window, narrow)->TextNo,
              "Vindu 1190 × 1190 (11-V1): avvik uten målt verdi");

    // Only an "Avvik" on an element: a scoped answer or an approval raises nothing.
    o.Verdict = core::Verdict::Godkjent;
    EXPECT_FALSE(RecordedAvvik::From(o, window, narrow));
    // The verdict is set back to Avvik so that the scope alone explains the refusal.
    o.Verdict = core::Verdict::Avvik;
    o.Scope = "vegg";
    EXPECT_FALSE(RecordedAvvik::From(o, window, narrow));

    // How the element is named without a label or a mark.
    core::Element bare;
    // The underscore in the node name becomes a space. The number 40 is used only when there is no
    // element at all.
    bare.Node = "Takstol_4";
    EXPECT_EQ(RecordedAvvik::NameOf(&bare, 40), "Takstol 4");
    bare.LabelNo = "Takstol 4";
    EXPECT_EQ(RecordedAvvik::NameOf(&bare, 40), "Takstol 4");
    EXPECT_EQ(RecordedAvvik::NameOf(nullptr, 40), "element 40");
}

}  // namespace
}  // namespace tommerly::app
