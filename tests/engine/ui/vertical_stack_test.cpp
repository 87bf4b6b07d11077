/*
 * Checks how a vertical stack places its children and sets the height of its content. Each test
 * adds pieces with known tops and heights, calls Layout() directly and compares the returned
 * height and the resulting edges, without stepping a frame in between. One test lets the stack
 * arrange the children, the other leaves them in place and has it compute the height alone.
 */
#include "engine/ui/vertical_stack.h"

#include <gtest/gtest.h>

#include "engine/ui/layout_element.h"
#include "engine/ui/ui_fixture.h"

namespace tommerly::engine {
namespace {

// A scroll content across the top of the screen, and pieces in it in the primitives' top-left convention.
class VerticalStackTest : public testing::UiFixture {
  protected:
    VerticalStackTest() {
        GameObject* o = canvasObject->CreateChild("Content");
        content = o->AddComponent<RectTransform>();
        content->AnchorMin = {0, 1};
        content->AnchorMax = {1, 1};
        // With the pivot on the top edge a change of height moves the bottom edge, so distances
        // measured from the top stay valid.
        content->Pivot = {0.5f, 1};
        // Both anchors have the same y, so SizeDelta.y is the content's full height; the 900 is
        // there to be replaced by Layout().
        content->SizeDelta = {0, 900};
        stack = o->AddComponent<VerticalStack>();
    }
    RectTransform* Piece(const char* name, float x, float y, float h) {
        return Box(content->Object(), name, x, y, 200, h)->Rect();
    }
    // Distance of a piece's top edge below the content's top edge.
    float Top(const RectTransform* rt) const { return content->CanvasRect().Max.y - rt->CanvasRect().Max.y; }

    RectTransform* content = nullptr;
    VerticalStack* stack = nullptr;
};

TEST_F(VerticalStackTest, LaysTheActiveChildrenTopDownAndSizesTheContentInOneCall) {
    stack->Padding = 16;
    stack->Spacing = 8;
    stack->BottomMargin = 32;
    RectTransform* eyebrow = Piece("Eyebrow", 16, 0, 24);
    // The advance of 30 stands in for both the piece's height of 24 and the spacing after it, so
    // the card starts at 16 + 30 = 46.
    eyebrow->Object().AddComponent<LayoutElement>()->Advance = 30;
    RectTransform* first = Piece("Card", 16, 0, 62);
    RectTransform* hidden = Piece("Hidden", 16, 0, 62);
    hidden->Object().SetActive(false);
    RectTransform* note = Piece("Note", 40, 0, 36);
    note->Pivot = {0.5f, 0.5f};  // the top edge is laid, whatever the pivot
    RectTransform* byHand = Piece("ByHand", 0, 700, 10);
    byHand->Object().AddComponent<LayoutElement>()->IgnoreLayout = true;
    GameObject* backdrop = content->Object().CreateChild("Backdrop");
    backdrop->AddComponent<RectTransform>()->Stretch();  // stretched: not laid, not counted

    // The last piece is followed by the bottom margin and no spacing. The piece at 700 is left
    // out, or the height would be far more than 184.
    EXPECT_EQ(stack->Layout(), 16 + 30 + 62 + 8 + 36 + 32);
    EXPECT_EQ(content->SizeDelta.y, 184);
    EXPECT_EQ(Top(eyebrow), 16);
    EXPECT_EQ(Top(first), 46);
    EXPECT_EQ(Top(note), 116) << "the inactive card takes no room";
    EXPECT_EQ(note->CanvasRect().Min.x, 40 - 100) << "x is left alone";
    EXPECT_EQ(Top(byHand), 700);

    hidden->Object().SetActive(true);
    // The card coming back adds its height of 62 and one spacing of 8, and pushes the note from
    // 116 to 186.
    EXPECT_EQ(stack->Layout(), 184 + 70);
    EXPECT_EQ(Top(hidden), 116);
    EXPECT_EQ(Top(note), 186);

    // Taken out of the content at once, it stops counting at once.
    world->DetachAndDestroy(&note->Object());
    EXPECT_EQ(stack->Layout(), 16 + 30 + 62 + 8 + 62 + 32);
}

TEST_F(VerticalStackTest, WithoutArrangingOnlyTheHeightFollowsTheLowestChild) {
    stack->Arrange = false;
    stack->BottomMargin = 32;
    stack->MinHeight = 1;
    EXPECT_EQ(stack->Layout(), 32) << "no children";
    RectTransform* row = Piece("Row", 0, 14, 48);
    RectTransform* deep = Piece("Row", 0, 300, 74);
    Piece("Row", 0, 100, 62);
    // The deepest piece is neither first nor last among the children, so the height has to come
    // from a maximum over them.
    EXPECT_EQ(stack->Layout(), 300 + 74 + 32);
    EXPECT_EQ(Top(row), 14) << "nothing moves";
    deep->Object().SetActive(false);
    EXPECT_EQ(stack->Layout(), 100 + 62 + 32);
    stack->BottomMargin = -500;
    // The lowest edge is at 162, and 162 - 500 is negative, so MinHeight decides.
    EXPECT_EQ(stack->Layout(), 1) << "never below the minimum";
}

}  // namespace
}  // namespace tommerly::engine
