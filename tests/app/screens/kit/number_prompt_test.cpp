/*
 * Covers the number prompt in two layers. NumberAnswer::Read is checked alone, as a table from
 * typed text and limits to an outcome, a value and a refusal sentence. NumberPromptTest then opens
 * the real card on a canvas, types into its field and taps by coordinates, collecting what comes
 * out through the two callbacks: accepted values in one list, refusal sentences in the other. A
 * refusal leaves the card open, while an accepted answer or a tap outside removes it.
 */
#include "app/screens/kit/number_prompt.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/screens/kit/kit.h"
#include "engine/ui/input_field.h"
#include "engine/ui/modal_layer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_fixture.h"

namespace tommerly::app {
namespace {

using Kind = NumberAnswer::Kind;

// In order: the question, the unit, the value the field starts with, and the smallest and largest
// answers allowed.
const NumberRequest StepPrompt{"Hvor langt flytter ett trykk?", "mm", 10, 0.1f, 1000000};
const NumberRequest Turn{"Hvor mye dreier ett trykk?", "°", 1, 0.01f, 360};

TEST(NumberAnswer, RefusesWithItsSentenceOrGivesTheValue) {
    struct Case {
        std::optional<std::string> text;
        // Held by reference, so a request used in the table must outlive it, as the constants
        // above do.
        const NumberRequest& request;
        Kind kind;
        float value;
        std::string refusal;
    };
    const std::string notANumber = "Skjønte ikke tallet. Skriv for eksempel 3480 eller 0,1.";
    const std::string tooLarge = " er så stort at tallene mister presisjon. Plasser på nytt i stedet.";
    // Comma and point both work as decimal sign, but refusals are written with a comma. The
    // smallest step is the delicate case: 0.1f is slightly more than 0.1 in double precision, so
    // comparing a double with the float limit would refuse "0,1". "1e400" overflows to infinity
    // and counts as too large, not as unreadable.
    const Case cases[] = {
        {"0,05", StepPrompt, Kind::TooFine, 0, "0,05 mm er finere enn AR klarer å uttrykke. Minst 0,1 mm."},
        {"0,1", StepPrompt, Kind::Accepted, 0.1f, ""},  // the limits themselves are allowed
        {"1000000", StepPrompt, Kind::Accepted, 1000000, ""},
        {"1000001", StepPrompt, Kind::TooLarge, 0, "1000001 mm" + tooLarge},
        {"1000000.1", StepPrompt, Kind::TooLarge, 0, "1000000,1 mm" + tooLarge},
        {" 2,5 ", StepPrompt, Kind::Accepted, 2.5f, ""},
        {"1e3", StepPrompt, Kind::Accepted, 1000, ""},
        {"1e400", StepPrompt, Kind::TooLarge, 0, "∞ mm" + tooLarge},
        {"3480", StepPrompt, Kind::Accepted, 3480, ""},
        {"tre", StepPrompt, Kind::NotANumber, 0, notANumber},
        {"2,5,1", StepPrompt, Kind::NotANumber, 0, notANumber},
        {"", StepPrompt, Kind::NotANumber, 0, notANumber},
        {std::nullopt, StepPrompt, Kind::NotANumber, 0, notANumber},
        {"NaN", StepPrompt, Kind::NotANumber, 0, notANumber},  // would pass both limits and stop every nudge
        {"0,005", Turn, Kind::TooFine, 0, "0,005 ° er finere enn AR klarer å uttrykke. Minst 0,01 °."},
        {"0,01", Turn, Kind::Accepted, 0.01f, ""},
        {"360", Turn, Kind::Accepted, 360, ""},
        {"360,5", Turn, Kind::TooLarge, 0, "360,5 °" + tooLarge},
    };
    for (const Case& c : cases) {
        const NumberAnswer a = NumberAnswer::Read(c.text, c.request);
        const std::string what = "\"" + c.text.value_or("(none)") + "\" " + c.request.Unit;
        EXPECT_EQ(a.Outcome, c.kind) << what;
        EXPECT_EQ(a.Refusal, c.refusal) << what;
        // For refused answers the 0 in the table only fills the column, so Value is not compared.
        if (c.kind == Kind::Accepted) {
            EXPECT_EQ(a.Value, c.value) << what;
        }
    }
    EXPECT_EQ(NumberAnswer::Text(10), "10");
    EXPECT_EQ(NumberAnswer::Text(0.5f), "0,5");
}

class NumberPromptTest : public engine::testing::UiFixture {
  protected:
    // Runs before the body of any test and before SetUp, so the base constructor must already have
    // made the canvas.
    NumberPromptTest() : prompt(Kit::Of(*canvasObject), *canvasObject) {}
    void Open(const NumberRequest& r = StepPrompt) {
        prompt.Open(
            r, [this](float v) { applied.push_back(v); },
            [this](const NumberAnswer& a) { refusals.push_back(a.Refusal); });
        Step();
    }
    void TapAt(float x, float y) { Tap(x, y, x, y); }
    // The card is centred: its top edge is 422 − 86 = 336 down.
    void Use(const std::string& typed) {
        prompt.Field()->SetText(typed);
        TapAt(390 - 20 - 18 - 54, 336 + 68 + 26);
    }
    std::vector<std::string> Texts() const {
        std::vector<engine::Text*> all;
        canvasObject->GetComponentsInChildren(all);
        std::vector<std::string> out;
        for (const engine::Text* t : all)
            out.push_back(t->Content);
        return out;
    }

    NumberPrompt prompt;
    std::vector<float> applied;
    std::vector<std::string> refusals;
};

TEST_F(NumberPromptTest, RefusedAnswersKeepItOpenAndAnAcceptedOneAppliesAndDestroysIt) {
    Open();
    ASSERT_TRUE(prompt.IsOpen());
    EXPECT_EQ(prompt.Field()->GetText(), "10");
    // "10" is listed twice because a field has two Texts, the entered one and the placeholder.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Hvor langt flytter ett trykk?", "Minst 0,1 mm.", "10", "10",
                                                 "Bruk"}));
    // Not flipped to a top-left origin: for a card centred on 422 the numbers are the same from
    // either edge.
    const engine::UiRect card = prompt.Layer()->Panel->CanvasRect();
    EXPECT_EQ(card, engine::UiRect({20, 422 - 86}, {370, 422 + 86}));

    Use("0,05");
    Use("1000001");
    Use("tre");
    EXPECT_EQ(refusals, (std::vector<std::string>{
                            "0,05 mm er finere enn AR klarer å uttrykke. Minst 0,1 mm.",
                            "1000001 mm er så stort at tallene mister presisjon. Plasser på nytt i stedet.",
                            "Skjønte ikke tallet. Skriv for eksempel 3480 eller 0,1.",
                        }));
    EXPECT_TRUE(prompt.IsOpen());
    EXPECT_TRUE(applied.empty());

    Use("1000000");
    EXPECT_EQ(applied, (std::vector<float>{1000000}));
    EXPECT_FALSE(prompt.IsOpen());
    // Looked up without a Step after the tap, so removal may not wait for the next frame.
    EXPECT_EQ(canvasObject->FindChild("Ask"), nullptr) << "destroyed at once";
    EXPECT_EQ(prompt.Field(), nullptr);

    Open();
    Use("0,1");
    EXPECT_EQ(applied.back(), 0.1f);
}

TEST_F(NumberPromptTest, ATapOnTheBackdropClosesItButATapOnTheCardDoesNot) {
    Open();
    TapAt(200, 336 + 20);  // the card, above its title
    EXPECT_TRUE(prompt.IsOpen());
    // Well above the card, whose top edge is at 336, so only the backdrop is hit. Neither callback
    // may run for it.
    TapAt(200, 100);
    EXPECT_FALSE(prompt.IsOpen());
    EXPECT_TRUE(applied.empty());
    EXPECT_TRUE(refusals.empty());
    Step();
    EXPECT_EQ(canvasObject->FindChild("Ask"), nullptr);

    // Opening again replaces the open one; closing says whether there was one.
    Open();
    // The helper steps a frame after opening, so the replaced card has had that frame to disappear
    // before the children are counted.
    Open(Turn);
    int asks = 0;
    for (const auto& c : canvasObject->Children())
        asks += c->Name() == "Ask";
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(prompt.Request().Unit, "°");
    EXPECT_TRUE(prompt.Close());
    EXPECT_FALSE(prompt.Close());
}

}  // namespace
}  // namespace tommerly::app
