/*
 * Drives BackStack with callbacks that log their names, so each test can compare who was asked,
 * and in what order, with the outcome of TryBack. A callback answers true when it closed
 * something, which ends the pass, and false to let the next slot be asked. Registrations last as
 * long as their Subscription, so the tests hold these and reset them to play a screen that leaves,
 * once even from inside a pass.
 */
#include "app/screens/kit/back_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tommerly::app {
namespace {

// Screens with one thing open each, registered in an order of their own.
struct Screens {
    // Declared ahead of the subscriptions so that it is destroyed after them: members go in
    // reverse order, and each Subscription is released while the stack still exists.
    BackStack back;
    std::vector<std::string> asked;
    std::vector<engine::Subscription> subs;
    struct Open {
        std::string name;
        int things = 0;
    };
    std::vector<Open> open;

    void Add(BackSlot slot, std::string name, int things) {
        open.push_back({name, things});
        // The callback keeps an index, not a reference, because a later push_back may move the
        // elements of open.
        const size_t i = open.size() - 1;
        subs.push_back(back.Register(slot, [this, i] {
            asked.push_back(open[i].name);
            if (open[i].things == 0) return false;
            --open[i].things;
            return true;
        }));
    }
};

TEST(BackStack, AsksInTheFixedOrderAndStopsAtTheFirstThatClosedSomething) {
    Screens s;
    // Registered in start-up order, not in asking order.
    s.Add(BackSlot::Drawing, "drawing", 1);
    s.Add(BackSlot::Scope, "scope", 0);
    s.Add(BackSlot::Features, "features", 0);
    s.Add(BackSlot::Sales, "sales", 0);
    s.Add(BackSlot::Members, "members", 1);
    s.Add(BackSlot::Check, "check", 1);

    // The check screen's log panel first, then the members screen over the drawing, then the drawing.
    EXPECT_TRUE(s.back.TryBack());
    EXPECT_EQ(s.asked, (std::vector<std::string>{"check"}));
    s.asked.clear();
    EXPECT_TRUE(s.back.TryBack());
    EXPECT_EQ(s.asked, (std::vector<std::string>{"check", "members"}));
    s.asked.clear();
    EXPECT_TRUE(s.back.TryBack());
    EXPECT_EQ(s.asked,
              (std::vector<std::string>{"check", "members", "sales", "features", "scope", "drawing"}));
    s.asked.clear();
    EXPECT_FALSE(s.back.TryBack()) << "nothing left: the back key goes on to its own fallbacks";
    EXPECT_EQ(s.asked.size(), 6u);
}

TEST(BackStack, AScreenThatLeftIsNotAskedAndOneSlotKeepsItsRegisteringOrder) {
    Screens s;
    s.Add(BackSlot::Drawing, "drawing", 1);
    s.Add(BackSlot::Drawing, "drawing 2", 1);
    s.Add(BackSlot::Members, "members", 1);
    // Members would be asked before both drawings, so its absence from the log shows the reset
    // took effect.
    s.subs[2].Reset();
    EXPECT_EQ(s.back.Count(), 2u);
    EXPECT_TRUE(s.back.TryBack());
    EXPECT_EQ(s.asked, (std::vector<std::string>{"drawing"}));

    // A screen closing itself for good while it is asked, and one arriving meanwhile.
    BackStack back;
    std::vector<std::string> asked;
    engine::Subscription sales, scope, late;
    // The callback still uses its captures after resetting its own subscription, so the stack must
    // keep a running callback alive. Check comes before Sales in the order, yet the newcomer waits
    // for the next pass, where it answers first and scope is not reached.
    sales = back.Register(BackSlot::Sales, [&] {
        asked.push_back("sales");
        sales.Reset();
        late = back.Register(BackSlot::Check, [&] {
            asked.push_back("late");
            return true;
        });
        return false;
    });
    scope = back.Register(BackSlot::Scope, [&] {
        asked.push_back("scope");
        return false;
    });
    EXPECT_FALSE(back.TryBack());
    EXPECT_EQ(asked, (std::vector<std::string>{"sales", "scope"}));
    asked.clear();
    EXPECT_TRUE(back.TryBack());
    EXPECT_EQ(asked, (std::vector<std::string>{"late"}));
}

}  // namespace
}  // namespace tommerly::app
