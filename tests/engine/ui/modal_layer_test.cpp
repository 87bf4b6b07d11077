#include "engine/ui/modal_layer.h"

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/keep_on_top.h"
#include "engine/ui/text.h"
#include "engine/ui/toast.h"
#include "engine/ui/ui_fixture.h"

namespace tommerly::engine {
namespace {

// A screen with a button, and over it a veil with a card holding a button of its own.
class ModalLayerTest : public testing::UiFixture {
  protected:
    ModalLayerTest() {
        screen = &Box(*canvasObject, "Screen", 0, 0, 390, 844)->Object();
        Image* under = Box(*screen, "Under", 100, 50, 190, 100);
        under->Object().AddComponent<Button>()->OnClick.Add([this] { ++underClicks; });
        Image* veil = Box(*canvasObject, "Ask", 0, 0, 390, 844);
        veil->Color = {0.02f, 0.03f, 0.04f, 0.86f};
        modal = veil->Object().AddComponent<ModalLayer>();
        Image* card = Box(veil->Object(), "Card", 20, 336, 350, 172);
        modal->Panel = card->Rect();
        Image* use = Box(card->Object(), "Bruk", 224, 68, 108, 52);
        use->Object().AddComponent<Button>()->OnClick.Add([this] { ++useClicks; });
        modal->Closed.Add([this] { ++closed; });
        veil->Object().SetActive(false);
    }
    void TapAt(float x, float y) { Tap(x, y, x, y); }

    GameObject* screen = nullptr;
    ModalLayer* modal = nullptr;
    int underClicks = 0, useClicks = 0, closed = 0;
};

TEST_F(ModalLayerTest, ClosesOnATapOutsideItsPanelButNotOnThePanel) {
    modal->Show();
    Step();
    TapAt(60, 400);  // the card's own fill: no handler there, and still no closing
    EXPECT_TRUE(modal->IsShown());
    TapAt(270, 430);  // the card's button answers first
    EXPECT_EQ(useClicks, 1);
    EXPECT_TRUE(modal->IsShown());
    Tap(200, 100, 60, 400);  // pressed outside, released on the card: not a tap on the veil
    EXPECT_TRUE(modal->IsShown());
    EXPECT_EQ(closed, 0);

    TapAt(200, 100);  // outside the card, over the screen's button
    EXPECT_FALSE(modal->IsShown());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(underClicks, 0) << "the veil kept the tap from the screen under it";
    TapAt(200, 100);
    EXPECT_EQ(underClicks, 1) << "with the veil gone the screen takes taps again";
    modal->Close();
    EXPECT_EQ(closed, 1) << "closing a closed veil raises nothing";
}

TEST_F(ModalLayerTest, StaysOverTheScreensWhileShownAndAToastStaysOverIt) {
    Image* message = Box(*canvasObject, "Toast", 16, 64, 358, 56);
    message->RaycastTarget = false;
    auto* toast = message->Object().AddComponent<Toast>();
    message->Object().SetActive(false);
    modal->Show();
    toast->Show("Trykk på selve bygget.", 4);
    Step();
    // A screen brought to the front afterwards still draws under the veil, and under the message.
    screen->GetTransform().SetAsLastSibling();
    modal->GetTransform().SetSiblingIndex(0);
    Step();
    const auto index = [](GameObject& o) { return o.GetTransform().SiblingIndex(); };
    EXPECT_LT(index(*screen), index(modal->Object()));
    EXPECT_LT(index(modal->Object()), index(message->Object()));
    TapAt(200, 100);
    EXPECT_EQ(underClicks, 0);
    EXPECT_EQ(closed, 1);

    // Hidden, the veil no longer holds its place: the screen order is the screens' own again.
    screen->GetTransform().SetAsLastSibling();
    Step();
    EXPECT_GT(index(*screen), index(modal->Object()));
}

TEST_F(ModalLayerTest, AClosedHandlerMayDestroyTheVeil) {
    WeakRef<GameObject> veil = &modal->Object();
    modal->Closed.Add([&] { world->DetachAndDestroy(veil.Get()); });
    modal->Show();
    Step();
    TapAt(200, 100);
    EXPECT_FALSE(veil);
    EXPECT_EQ(closed, 1);
    Step(2);
    TapAt(200, 100);
    EXPECT_EQ(underClicks, 1);
}

}  // namespace
}  // namespace tommerly::engine
