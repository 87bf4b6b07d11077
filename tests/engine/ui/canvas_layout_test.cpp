/*
 * Checks the arithmetic that turns a window size into a canvas scale, and anchors into rectangles.
 * The scale test calls a static function with plain numbers, the placement test resizes the
 * fixture's screen and reads the same objects again, and the last test gives a lone RectTransform
 * a made-up parent. Canvas y grows upwards, so a distance from the top is taken off the canvas
 * height.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_fixture.h"

namespace tommerly::engine {
namespace {

// At a match of 0.5 the expected scale is the square root of (width / 390) * (height / 844): 780 x
// 422 gives sqrt(2 * 0.5) = 1. A match of 0 counts the width alone, 780 / 390 = 2, and 1 the
// height alone, 844 / 844 = 1.
TEST(CanvasScale, MatchesHalfwayBetweenWidthAndHeight) {
    struct Case {
        glm::vec2 screen;
        float scale;
    } cases[] = {
        {{390, 844}, 1},
        {{780, 1688}, 2},
        {{1170, 2532}, 3},
        {{1080, 1920}, std::sqrt(1080.0f / 390 * 1920.0f / 844)},
        // A landscape window: twice as wide, half as high keeps the reference scale.
        {{780, 422}, 1},
        {{390, 422}, std::sqrt(0.5f)},
    };
    for (const auto& c : cases) {
        const float s = Canvas::ScaleFor(c.screen, {390, 844}, 0.5f);
        EXPECT_NEAR(s, c.scale, 1e-4f) << c.screen.x << " x " << c.screen.y;
    }
    EXPECT_NEAR(Canvas::ScaleFor({780, 844}, {390, 844}, 0), 2, 1e-5f) << "match width";
    EXPECT_NEAR(Canvas::ScaleFor({780, 844}, {390, 844}, 1), 1, 1e-5f) << "match height";
}

class CanvasLayout : public testing::UiFixture {};

TEST_F(CanvasLayout, TopLeftPlacementAndStretchAtSeveralWindowSizes) {
    Image* block = Box(*canvasObject, "Block", 16, 20, 357, 30);
    GameObject* full = canvasObject->CreateChild("Full");
    full->AddComponent<RectTransform>()->Stretch();
    auto* inner = full->CreateChild("Inner")->AddComponent<RectTransform>();
    inner->Stretch();
    inner->SetOffsets({0, 0}, {0, -56});  // the top edge pulled down by 56
    for (glm::ivec2 px :
         {glm::ivec2(390, 844), glm::ivec2(1170, 2532), glm::ivec2(1080, 1920), glm::ivec2(600, 800)}) {
        platform.Screen.Width = px.x;
        platform.Screen.Height = px.y;
        // No Step runs after the resize, so sizes and rectangles have to follow the new screen
        // when they are asked for.
        const glm::vec2 size = canvas->Size();
        SCOPED_TRACE(std::to_string(px.x) + " x " + std::to_string(px.y));
        EXPECT_NEAR(size.x * canvas->ScaleFactor(), float(px.x), 1e-2f);
        const UiRect r = block->Rect()->CanvasRect();
        EXPECT_NEAR(r.Min.x, 16, 1e-3f);
        EXPECT_NEAR(r.Max.y, size.y - 20, 1e-3f) << "top edge 20 below the canvas top";
        EXPECT_NEAR(r.Size().x, 357, 1e-3f);
        EXPECT_NEAR(r.Size().y, 30, 1e-3f);
        EXPECT_EQ(full->GetComponent<RectTransform>()->CanvasRect(), canvas->Rect());
        const UiRect in = inner->CanvasRect();
        EXPECT_NEAR(in.Max.y, size.y - 56, 1e-3f);
        EXPECT_NEAR(in.Min.y, 0, 1e-3f);
        EXPECT_NEAR(in.Size().x, size.x, 1e-3f);
    }
}

TEST_F(CanvasLayout, PivotAndAnchorsPlaceTheRectangleInsideItsParent) {
    struct Case {
        glm::vec2 anchorMin, anchorMax, pivot, position, size;
        UiRect want;  // in a parent from (10, 20) to (110, 220)
    } cases[] = {
        {{0, 1}, {0, 1}, {0, 1}, {5, -5}, {20, 10}, {{15, 205}, {35, 215}}},
        {{1, 1}, {1, 1}, {1, 1}, {-14, -12}, {40, 18}, {{56, 190}, {96, 208}}},
        {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 30}, {12, 12}, {{54, 144}, {66, 156}}},
        {{0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {0, 96}, {{10, 20}, {110, 116}}},
        {{0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 56}, {{10, 164}, {110, 220}}},
    };
    // In the first row the anchor (0, 1) is the parent's corner (10, 220); the position moves the
    // pivot to (15, 215), and a top-left pivot hangs 20 x 10 from there. With anchors apart,
    // SizeDelta is added to the span between them: a width of 0 in the fourth row still gives 100.
    const UiRect parent{{10, 20}, {110, 220}};
    for (const auto& c : cases) {
        RectTransform rt;
        rt.AnchorMin = c.anchorMin;
        rt.AnchorMax = c.anchorMax;
        rt.Pivot = c.pivot;
        rt.AnchoredPosition = c.position;
        rt.SizeDelta = c.size;
        const UiRect got = rt.RectIn(parent);
        EXPECT_NEAR(got.Min.x, c.want.Min.x, 1e-4f);
        EXPECT_NEAR(got.Min.y, c.want.Min.y, 1e-4f);
        EXPECT_NEAR(got.Max.x, c.want.Max.x, 1e-4f);
        EXPECT_NEAR(got.Max.y, c.want.Max.y, 1e-4f);
    }
}

}  // namespace
}  // namespace tommerly::engine
