#include "engine/ui/input_field.h"

#include <gtest/gtest.h>

#include <optional>

#include <vector>

#include "engine/ui/text.h"
#include "engine/ui/ui_fixture.h"

namespace tommerly::engine {
namespace {

class InputFieldTest : public testing::UiFixture {
  protected:
    InputField* Field(InputContentType type) {
        Image* bg = Box(*canvasObject, "Field", 16, 100, 200, 44);
        auto* f = bg->Object().AddComponent<InputField>();
        auto makeText = [&](const char* name) {
            GameObject* o = bg->Object().CreateChild(name);
            o->AddComponent<RectTransform>()->Stretch();
            return o->AddComponent<Text>();
        };
        f->TextComponent = makeText("Text");
        f->Placeholder = makeText("Placeholder");
        f->ContentType = type;
        f->OnValueChanged.Add([this](const std::string& s) { changes.push_back(s); });
        return f;
    }
    void Type(const std::string& s) {
        platform.Input.TypeText(s);
        Step();
    }
    // The parameter type is written engine::Key because inside the class Key names this method. In
    // Key::Home the name before :: is looked up among types and namespaces, so the tests can still
    // write that.
    void Key(engine::Key k) {
        platform.Input.TapKey(k);
        Step();
    }
    std::vector<std::string> changes;
};

TEST_F(InputFieldTest, EveryEditRaisesValueChangedAndTheFieldShowsIt) {
    InputField* f = Field(InputContentType::DecimalNumber);
    Type("1");
    EXPECT_TRUE(changes.empty()) << "typing goes nowhere without the focus";
    Tap(50, 120, 50, 120);
    ASSERT_TRUE(f->IsFocused());
    EXPECT_TRUE(f->Placeholder->Enabled());
    Type("24");
    Type("00,5");
    Key(Key::Backspace);
    // One entry per character, not per call: two from the first Type, four from the second and one
    // from the backspace.
    EXPECT_EQ(changes, (std::vector<std::string>{"2", "24", "240", "2400", "2400,", "2400,5", "2400,"}));
    EXPECT_EQ(f->TextComponent->Content, "2400,");
    EXPECT_FALSE(f->Placeholder->Enabled());
    Key(Key::Home);
    Key(Key::Delete);
    EXPECT_EQ(f->GetText(), "400,");
    Key(Key::Return);
    EXPECT_FALSE(f->IsFocused());
    // Setting text from code raises the event as well, here without the focus.
    f->SetText("");
    EXPECT_EQ(changes.back(), "");
    Step();
    EXPECT_TRUE(f->Placeholder->Enabled());
}

// A selected text is replaced by what is typed, emptied by Backspace or Delete, and kept by a caret move.
TEST_F(InputFieldTest, TheWholeTextSelectedIsTypedOver) {
    struct Case {
        const char* start;
        std::optional<engine::Key> key;  // pressed first
        const char* typed;
        const char* after;
    } cases[] = {
        {"-12,5", std::nullopt, "3,75", "3,75"},
        {"12,5", std::nullopt, "-2", "-2"},  // a minus may start the new text
        {"12,5", Key::Backspace, "", ""},
        {"12,5", Key::Delete, "", ""},
        {"12,5", Key::Left, "0", "12,05"},
        {"12,5", Key::End, "0", "12,50"},
    };
    for (const Case& c : cases) {
        InputField* f = Field(InputContentType::DecimalNumber);
        f->SetTextWithoutNotify(c.start);
        Tap(50, 120, 50, 120);
        ASSERT_TRUE(f->IsFocused());
        f->SelectAll();
        EXPECT_TRUE(f->AllSelected());
        if (c.key) Key(*c.key);
        if (*c.typed) Type(c.typed);
        EXPECT_EQ(f->GetText(), c.after) << c.start;
        EXPECT_FALSE(f->AllSelected()) << c.start;
        canvasObject->GetWorld().Destroy(&f->Object());
        Step();
    }
    InputField* empty = Field(InputContentType::DecimalNumber);
    empty->SelectAll();
    EXPECT_FALSE(empty->AllSelected()) << "nothing to select";
}

TEST_F(InputFieldTest, DecimalFieldsTakeDigitsOneSeparatorAndALeadingMinus) {
    struct Case {
        const char* typed;
        const char* want;
    } cases[] = {
        {"12.5", "12.5"}, {"12,5", "12,5"}, {"1,2,3", "1,23"}, {"abc7", "7"},
        {"-3", "-3"},     {"3-", "3"},      {"1e5", "15"},     {"--1", "-1"},
    };
    // A refused character is left out and the next is judged against what was kept: in 1,2,3 the
    // second comma falls away, which leaves 1,23.
    for (const auto& c : cases) {
        std::string text;
        for (const char* p = c.typed; *p; ++p)
            if (InputField::Accepts(InputContentType::DecimalNumber, text, text.size(), char32_t(*p)))
                text += *p;
        EXPECT_EQ(text, c.want) << c.typed;
    }
    EXPECT_TRUE(InputField::Accepts(InputContentType::Standard, "", 0, U'ø'));
    EXPECT_FALSE(InputField::Accepts(InputContentType::IntegerNumber, "1", 1, '.'));
}

TEST_F(InputFieldTest, APressElsewhereTakesTheFocusAway) {
    InputField* f = Field(InputContentType::Standard);
    std::string ended;
    f->OnEndEdit.Add([&](const std::string& s) { ended = s; });
    Tap(50, 120, 50, 120);
    Type("Søk æøå");
    EXPECT_EQ(f->GetText(), "Søk æøå");
    // Removes å, two bytes in UTF-8, and leaves six characters.
    Key(Key::Backspace);
    EXPECT_EQ(f->GetText(), "Søk æø") << "one character, not one byte";
    Tap(300, 600, 300, 600);
    EXPECT_FALSE(f->IsFocused());
    EXPECT_EQ(ended, "Søk æø");
    Type("x");
    EXPECT_EQ(f->GetText(), "Søk æø");
}

}  // namespace
}  // namespace tommerly::engine
