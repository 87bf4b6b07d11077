/*
 * Checks when a toast is on screen, counted in frame time. The fixture puts a switched-off panel
 * with a label under a root object and records IsShowing() at each Render event. The tests show
 * messages, step quarter-second frames and compare the records, so they judge what a drawn frame
 * would hold and not just the state between frames.
 */
#include "engine/ui/toast.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/text.h"
#include "engine/ui/ui_fixture.h"

namespace tommerly::engine {
namespace {

// Frames of a quarter of a second, so that frame time adds up exactly.
class ToastTest : public testing::UiFixture {
  protected:
    ToastTest() {
        root = &Box(*canvasObject, "Drawing", 0, 0, 390, 844)->Object();
        Image* panel = Box(*root, "Toast", 16, 64, 358, 56);
        panel->RaycastTarget = false;
        GameObject* label = panel->Object().CreateChild("Text");
        label->AddComponent<RectTransform>()->Stretch();
        text = label->AddComponent<Text>();
        toast = panel->Object().AddComponent<Toast>();
        toast->Label = text;
        panel->Object().SetActive(false);
        // What is on screen when a frame is drawn.
        drawn = world->Render().Subscribe([this] { shownWhenDrawn.push_back(toast->IsShowing()); });
    }
    void Quarters(int n) {
        for (int i = 0; i < n; ++i)
            world->Step(0.25f);
    }

    GameObject* root = nullptr;
    Text* text = nullptr;
    Toast* toast = nullptr;
    Subscription drawn;
    std::vector<bool> shownWhenDrawn;
};

TEST_F(ToastTest, ShowsForItsSecondsOfFrameTimeThenHidesItself) {
    Quarters(1);
    toast->Show("Trykk på selve bygget.", 4);
    EXPECT_EQ(text->Content, "Trykk på selve bygget.");
    EXPECT_TRUE(toast->IsShowing());
    // Drops the record of the frame stepped before Show, which would make 17 entries against the
    // 16 expected.
    shownWhenDrawn.clear();
    Quarters(16);  // exactly four seconds later it is still up
    EXPECT_EQ(shownWhenDrawn, std::vector<bool>(16, true));
    // The 17th quarter brings the time to 4.25 seconds. The toast has to hide before that frame's
    // Render, or the last record would still be true.
    Quarters(1);
    EXPECT_FALSE(toast->IsShowing());
    EXPECT_FALSE(shownWhenDrawn.back());

    // Showing again restarts the time; an empty text hides at once.
    toast->Show("AR lastes …", 3);
    Quarters(8);
    toast->Show("Skanning er ikke bygget ennå. Velg to punkter så lenge.", 6);
    Quarters(20);
    EXPECT_TRUE(toast->IsShowing()) << "five seconds into the second message";
    toast->Show("", 6);
    EXPECT_FALSE(toast->IsShowing());
}

TEST_F(ToastTest, AMessageThatRanOutWhileItsScreenWasHiddenIsNeverDrawnAgain) {
    toast->Show("Trykk hjørnet på tegningen først.", 4);
    Quarters(2);
    root->SetActive(false);
    // With the half second before it, this makes 5.5 seconds against a limit of 4, most of it
    // spent under an inactive parent.
    Quarters(20);
    root->SetActive(true);
    shownWhenDrawn.clear();
    Quarters(1);
    EXPECT_EQ(shownWhenDrawn, std::vector<bool>{false});

    toast->Show("Trykk på selve bygget.", 4);
    root->SetActive(false);
    Quarters(4);
    root->SetActive(true);
    Quarters(1);
    EXPECT_TRUE(toast->IsShowing()) << "still within its time";
}

}  // namespace
}  // namespace tommerly::engine
