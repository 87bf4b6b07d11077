#include "app/screens/check/typing_hold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tommerly::app {
namespace {

// One frame of the card: whether it is open, whether its field has the focus and holds text, and whether
// the card should then keep its element.
struct Frame {
    bool Open, Focused, Text, Holds;
};

std::string Describe(const std::vector<Frame>& frames, size_t upTo) {
    std::string s;
    for (size_t i = 0; i <= upTo; ++i)
        s += std::string(i ? " → " : "") + (frames[i].Open ? "open" : "closed") +
             (frames[i].Focused ? "+focus" : "") + (frames[i].Text ? "+text" : "");
    return s;
}

TEST(TypingHold, KeepsTheElementWhileTheFieldHasTheFocusOrTextUntilEmptiedOrClosed) {
    struct Case {
        const char* Name;
        std::vector<Frame> Frames;
    };
    const Case cases[] = {
        {"a closed card keeps nothing, text or not",
         {{false, false, false, false}, {false, true, true, false}}},
        {"the focus alone holds; losing it lets go",
         {{true, false, false, false}, {true, true, false, true}, {true, false, false, false}}},
        {"text holds without the focus",
         {{true, true, false, true}, {true, true, true, true}, {true, false, true, true}}},
        {"emptied with the focus kept: lets go until typed into again",
         {{true, true, true, true},
          {true, true, false, false},
          {true, true, false, false},
          {true, true, true, true}}},
        {"emptied, then the focus given anew: holds again",
         {{true, true, true, true},
          {true, true, false, false},
          {true, false, false, false},
          {true, true, false, true}}},
        {"the card closes after a verdict with the value still in the field",
         {{true, true, true, true}, {false, false, true, false}, {true, false, false, false}}},
    };
    for (const Case& c : cases) {
        TypingHold hold;
        for (size_t i = 0; i < c.Frames.size(); ++i) {
            const Frame& f = c.Frames[i];
            EXPECT_EQ(hold.Update(f.Open, f.Focused, f.Text), f.Holds)
                << c.Name << ": " << Describe(c.Frames, i);
            EXPECT_EQ(hold.Holds(), f.Holds) << c.Name;
        }
    }
}

}  // namespace
}  // namespace tommerly::app
