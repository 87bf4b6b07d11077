/*
 * Sends fingers and wheel turns through the fixture's canvas and checks which graphic is hit,
 * which button clicks and where a scroll view comes to rest. A press goes to the topmost graphic
 * that takes touches and from there up to a parent that handles it; a drag in a scroll view takes
 * it over. Box, Tap and HitAt count y down from the top of an 844 high screen, while the raycaster
 * and the wheel input count up from the bottom. A scroll view's content has AnchoredPosition.y 0
 * at the top, growing as later rows come into view.
 */
#include "engine/ui/event_system.h"

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_fixture.h"
#include "engine/ui/ui_raycaster.h"

namespace tommerly::engine {
namespace {

class EventSystemTest : public testing::UiFixture {
  protected:
    Graphic* HitAt(float x, float y) { return UiRaycaster::Raycast(*world, {x, 844 - y}); }
    // clicks is held by reference, so the counter must live as long as the button can be clicked.
    Button* MakeButton(GameObject& parent, const std::string& name, float x, float y, float w, float h,
                       int& clicks) {
        Image* img = Box(parent, name, x, y, w, h);
        auto* b = img->Object().AddComponent<Button>();
        b->OnClick.Add([&clicks] { ++clicks; });
        return b;
    }
};

TEST_F(EventSystemTest, HitTestingTakesTheTopmostTargetInsideEveryMask) {
    Image* under = Box(*canvasObject, "under", 0, 0, 200, 200);
    Image* over = Box(*canvasObject, "over", 100, 100, 200, 200);
    EXPECT_EQ(HitAt(150, 150), over) << "the later sibling draws over the earlier";
    EXPECT_EQ(HitAt(50, 50), under);
    over->Object().GetTransform().SetSiblingIndex(0);
    EXPECT_EQ(HitAt(150, 150), under) << "moving it first puts it below";
    under->RaycastTarget = false;
    EXPECT_EQ(HitAt(150, 150), over) << "a graphic that takes no touches lets them through";
    EXPECT_EQ(HitAt(50, 50), nullptr);
    over->Object().SetActive(false);
    EXPECT_EQ(HitAt(150, 150), nullptr);
    over->Object().SetActive(true);

    // A child that sticks out of a masked parent is hit only inside the mask.
    Image* viewport = Box(*canvasObject, "viewport", 0, 400, 390, 100);
    viewport->Object().AddComponent<RectMask>();
    viewport->RaycastTarget = false;
    // Spans 480 to 540 from the top while the mask ends at 500, so y 490 hits and y 530, though
    // inside the row, does not.
    Image* row = Box(viewport->Object(), "row", 0, 80, 390, 60);
    EXPECT_EQ(HitAt(10, 490), row);
    EXPECT_EQ(HitAt(10, 530), nullptr) << "below the mask";
    // A child outside an unmasked parent is hit where it is.
    Image* loose = Box(over->Object(), "loose", 0, 300, 50, 50);
    // The parent starts at (100, 100), which puts this child at (100, 400) to (150, 450), below
    // the parent's own end at 300. The viewport lies over it there but takes no touches.
    EXPECT_EQ(HitAt(110, 420), loose);
    EXPECT_TRUE(events->IsPointerOverUi({110, 844 - 420}));
    EXPECT_FALSE(events->IsPointerOverUi({380, 844 - 840}));
    // A canvas without a graphic raycaster only draws.
    canvasObject->GetComponent<GraphicRaycaster>()->SetEnabled(false);
    EXPECT_EQ(HitAt(110, 420), nullptr);
}

TEST_F(EventSystemTest, AClickIsAPressAndAReleaseOnTheSameButton) {
    int a = 0, b = 0;
    MakeButton(*canvasObject, "A", 0, 0, 100, 50, a);
    MakeButton(*canvasObject, "B", 200, 0, 100, 50, b);
    Tap(20, 20, 20, 20);
    EXPECT_EQ(a, 1);
    Tap(20, 20, 230, 20);
    EXPECT_EQ(a, 1) << "released over another button";
    EXPECT_EQ(b, 0) << "a release alone is no click";
    Tap(20, 20, 60, 30, 4);
    EXPECT_EQ(a, 2) << "moving within the button still clicks when nothing drags";
    // The label inside a button passes the press to its button.
    Image* label = Box(*canvasObject->FindChild("B"), "Label", 10, 10, 50, 20);
    // Makes the label the graphic that is hit at (215, 15), so the click has to climb to B.
    label->RaycastTarget = true;
    Tap(215, 15, 215, 15);
    EXPECT_EQ(b, 1);
    // A finger that stays down is not a click yet.
    Finger(TouchPhase::Began, 20, 20);
    Step(3);
    EXPECT_EQ(a, 2);
    Finger(TouchPhase::Canceled, 20, 20);
    EXPECT_EQ(a, 2) << "a cancelled touch does not click";
}

TEST_F(EventSystemTest, DraggingAScrollViewTakesThePressAwayFromItsButton) {
    Image* view = Box(*canvasObject, "Scroll", 0, 100, 390, 400);
    view->Color.a = 0;
    view->Object().AddComponent<RectMask>();
    auto* content = view->Object().CreateChild("Content")->AddComponent<RectTransform>();
    content->AnchorMin = {0, 1};
    content->AnchorMax = {1, 1};
    content->Pivot = {0.5f, 1};
    content->SizeDelta = {0, 900};
    auto* scroll = view->Object().AddComponent<ScrollRect>();
    scroll->Content = content;
    int clicks = 0;
    MakeButton(content->Object(), "Row", 0, 0, 390, 60, clicks);
    Tap(100, 120, 100, 122);
    EXPECT_EQ(clicks, 1) << "a small wobble stays a click";
    // Starts on the row, which spans 100 to 160, and goes up 50; the content has to follow by more
    // than 40 of that.
    Tap(100, 130, 100, 80, 5);
    EXPECT_EQ(clicks, 1) << "a drag is no click";
    EXPECT_GT(content->AnchoredPosition.y, 40) << "the content followed the finger up";
}

TEST_F(EventSystemTest, AScrollViewSpringsBackFromBothEnds) {
    Image* view = Box(*canvasObject, "Scroll", 0, 56, 390, 788);
    view->Color.a = 0;
    auto* content = view->Object().CreateChild("Content")->AddComponent<RectTransform>();
    content->AnchorMin = {0, 1};
    content->AnchorMax = {1, 1};
    content->Pivot = {0.5f, 1};
    content->SizeDelta = {0, 1200};
    auto* scroll = view->Object().AddComponent<ScrollRect>();
    scroll->Content = content;
    // An alpha of 0 hides a graphic but does not keep it from taking touches; the drags below
    // start on this row.
    Box(content->Object(), "Row", 0, 0, 390, 1200)->Color.a = 0;
    // The furthest rest position, 412: content height less view height.
    const float bottom = 1200 - 788;

    // Pulled down past the top: resisted while held, back at 0 after the release.
    Tap(200, 300, 200, 600, 6);
    EXPECT_LT(content->AnchoredPosition.y, -20);
    EXPECT_GT(content->AnchoredPosition.y, -300) << "the pull past the edge is damped";
    Step(90);
    EXPECT_NEAR(content->AnchoredPosition.y, 0, 0.5f);

    // Flung up past the bottom: it glides, overshoots at most a little, and rests at the last row.
    Tap(200, 800, 200, 100, 3);
    Step(240);
    EXPECT_NEAR(content->AnchoredPosition.y, bottom, 0.5f);
    // Exactly zero: the glide has to end, not just become slow.
    EXPECT_EQ(scroll->Velocity, glm::vec2(0));

    // Content shorter than the viewport rests at the top whichever way it is pulled.
    content->SizeDelta.y = 300;
    content->AnchoredPosition.y = 0;
    Tap(200, 300, 200, 100, 4);
    Step(120);
    EXPECT_NEAR(content->AnchoredPosition.y, 0, 0.5f);
    Tap(200, 300, 200, 500, 4);
    Step(120);
    EXPECT_NEAR(content->AnchoredPosition.y, 0, 0.5f);
}

TEST_F(EventSystemTest, TheWheelScrollsByTheSensitivity) {
    Image* view = Box(*canvasObject, "Scroll", 0, 0, 390, 400);
    auto* content = view->Object().CreateChild("Content")->AddComponent<RectTransform>();
    content->AnchorMin = {0, 1};
    content->AnchorMax = {1, 1};
    content->Pivot = {0.5f, 1};
    content->SizeDelta = {0, 2000};
    auto* scroll = view->Object().AddComponent<ScrollRect>();
    scroll->Content = content;
    platform.Input.Scroll({100, 844 - 100}, -2);
    world->Step(1.0f / 60);
    // A wheel value of -2 moves the content by 40, so 20 per unit, well inside the range of 1600
    // where no edge takes part.
    EXPECT_NEAR(content->AnchoredPosition.y, 40, 1e-3f);
}

}  // namespace
}  // namespace tommerly::engine
