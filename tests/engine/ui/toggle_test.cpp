/*
 * Drives toggles with simulated taps and direct calls, and logs each change notice as text such as
 * "a off". Comparing that log with IsOn() shows both the state a toggle ends in and whether, and
 * in which order, its listeners heard of it.
 */
#include "engine/ui/toggle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/toggle_group.h"
#include "engine/ui/ui_fixture.h"

namespace tommerly::engine {
namespace {

class ToggleTest : public testing::UiFixture {
  protected:
    Toggle* Make(const std::string& name, float x, ToggleGroup* group) {
        Image* box = Box(*canvasObject, name, x, 100, 60, 44);
        auto* t = box->Object().AddComponent<Toggle>();
        t->SetGroup(group);
        // The listener is added after SetGroup, so a notice sent while joining would not be
        // logged.
        t->OnValueChanged.Add([this, name](bool on) { changes.push_back(name + (on ? " on" : " off")); });
        return t;
    }
    void TapAt(float x) { Tap(x, 120, x, 120); }
    std::vector<std::string> changes;
};

TEST_F(ToggleTest, AGroupKeepsOneOnAndATapCannotSwitchTheLastOneOff) {
    auto* group = canvasObject->AddComponent<ToggleGroup>();
    Toggle* a = Make("a", 0, group);
    Toggle* b = Make("b", 100, group);
    Toggle* c = Make("c", 200, group);
    a->SetIsOn(true);
    EXPECT_EQ(group->ActiveToggle(), a);
    changes.clear();

    TapAt(130);
    // b spans x 100 to 160, so 130 is its middle. The notice for the toggle switched off comes
    // before the one for the toggle switched on.
    EXPECT_EQ(changes, (std::vector<std::string>{"a off", "b on"}));
    EXPECT_TRUE(b->IsOn());
    EXPECT_FALSE(a->IsOn());
    TapAt(130);
    EXPECT_TRUE(b->IsOn()) << "the chosen one stays chosen";
    EXPECT_EQ(changes.size(), 2u);

    c->SetIsOnWithoutNotify(true);
    EXPECT_EQ(group->ActiveToggle(), c);
    EXPECT_FALSE(b->IsOn());
    EXPECT_EQ(changes.size(), 2u) << "without notice, for the others too";

    group->AllowSwitchOff = true;
    // This is the same kind of tap that left b on earlier; with AllowSwitchOff set it may leave
    // the group with none on.
    TapAt(230);
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_EQ(changes.back(), "c off");

    // A destroyed toggle drops out of its group.
    world->DetachAndDestroy(&c->Object());
    Step();
    EXPECT_EQ(group->Toggles(), (std::vector<Toggle*>{a, b}));
}

TEST_F(ToggleTest, ALoneToggleFlipsOnEveryTapUnlessItIsNotInteractable) {
    Toggle* kind = Make("wall", 0, nullptr);
    kind->SetIsOnWithoutNotify(true);
    TapAt(30);
    TapAt(30);
    EXPECT_EQ(changes, (std::vector<std::string>{"wall off", "wall on"}));
    // The tap still lands on the box, but changes neither the state nor the log.
    kind->Interactable = false;
    TapAt(30);
    EXPECT_TRUE(kind->IsOn());
    EXPECT_EQ(changes.size(), 2u);
}

}  // namespace
}  // namespace tommerly::engine
