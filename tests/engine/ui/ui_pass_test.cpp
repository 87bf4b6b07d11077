#include "engine/ui/ui_pass.h"

#include <gtest/gtest.h>

#include "engine/render/null_backend.h"
#include "engine/render/texture.h"
#include "engine/ui/font.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/outline.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_fixture.h"

namespace tommerly::engine {
namespace {

class UiPassTest : public testing::UiFixture {};

TEST_F(UiPassTest, DrawsInSceneOrderWithOutlinesBehindAndMasksAsClips) {
    Image* back = Box(*canvasObject, "back", 0, 0, 390, 844);
    back->Color = {0, 0, 1, 1};
    Image* button = Box(*canvasObject, "button", 20, 20, 100, 40);
    button->Color = {1, 0, 0, 1};
    auto* outline = button->Object().AddComponent<Outline>();
    outline->EffectColor = {1, 1, 0, 1};
    outline->EffectDistance = {1.5f, -1.5f};

    UiPass pass;
    const UiDrawList& list = pass.Build(*world);
    ASSERT_EQ(list.Vertices.size(), 6u * 6);
    EXPECT_EQ(list.Commands.size(), 1u);
    EXPECT_EQ(list.Vertices[0].Color, back->Color);
    for (int q = 1; q <= 4; ++q)
        EXPECT_EQ(list.Vertices[size_t(q) * 6].Color, outline->EffectColor) << "outline copy " << q;
    EXPECT_EQ(list.Vertices[30].Color, button->Color) << "the graphic over its outline";
    // The outline copies are shifted by the distance each way: together they reach 1.5 past the button.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (size_t v = 6; v < 30; ++v) {
        lo = glm::min(lo, list.Vertices[v].Position);
        hi = glm::max(hi, list.Vertices[v].Position);
    }
    EXPECT_EQ(lo, glm::vec2(18.5f, 844 - 61.5f));
    EXPECT_EQ(hi, glm::vec2(121.5f, 844 - 18.5f));

    // A mask starts its own call, and content entirely outside it is not drawn.
    Image* view = Box(*canvasObject, "view", 0, 200, 390, 100);
    view->Color.a = 0;
    view->Object().AddComponent<RectMask>();
    Box(view->Object(), "inside", 0, 10, 390, 20)->Color = {0, 1, 0, 1};
    Box(view->Object(), "below", 0, 150, 390, 20)->Color = {0, 1, 0, 1};
    // A picture starts one as well.
    GameObject* pic = canvasObject->CreateChild("picture");
    auto* rt = pic->AddComponent<RectTransform>();
    rt->AnchorAt({0.5f, 0.5f});
    auto* raw = pic->AddComponent<RawImage>();
    raw->Texture = std::make_shared<Texture>(2, 2);
    pass.Build(*world);
    ASSERT_EQ(list.Commands.size(), 3u);
    EXPECT_EQ(list.Commands[1].Clip, UiRect({0, 844 - 300}, {390, 844 - 200}));
    EXPECT_EQ(list.Commands[1].Count, 6u) << "only the row inside the mask";
    EXPECT_EQ(list.Commands[2].Picture, raw->Texture.get());

    // The null backend counts the same calls.
    NullBackend null;
    null.DrawFrame(*world);
    EXPECT_EQ(null.Stats().UiDrawCalls, 3);
    canvasObject->SetActive(false);
    null.DrawFrame(*world);
    EXPECT_EQ(null.Stats().UiDrawCalls, 0);
}

// A frame whose glyphs fill the atlas, so that it grows or starts over part way through, draws what the next
// frame of the same screen draws: nothing emitted before the change points into the atlas as it was.
TEST_F(UiPassTest, AFrameThatFillsTheGlyphAtlasDrawsLikeTheNext) {
    auto font = Font::BuiltIn();
    ASSERT_TRUE(font);
    auto label = [&](const std::string& name, float y, int size) {
        GameObject* o = canvasObject->CreateChild(name);
        auto* rt = o->AddComponent<RectTransform>();
        rt->AnchorAt({0, 1});
        rt->SizeDelta = {390, 400};
        rt->AnchoredPosition = {195, -y - 200};
        auto* t = o->AddComponent<Text>();
        t->Font = font;
        t->FontSize = size;
        return t;
    };
    // Drawn first, so it is laid out before any glyph of the big line is made.
    Text* first = label("first", 0, 31);
    first->Content = "Godkjent · Avvik";
    Text* big = label("big", 400, 100);
    UiPass pass;
    bool changedMidFrame = false;
    // A new size each frame makes new glyphs until the atlas runs out of room.
    for (int size = 100; size < 400 && !changedMidFrame; size += 3) {
        big->FontSize = size;
        big->Content = "ABCDEFGHJKMNPQRSTUVWXYZ";
        const uint64_t before = GlyphAtlas::Shared().Generation();
        const UiDrawList frame = pass.Build(*world);
        if (GlyphAtlas::Shared().Generation() == before) continue;
        changedMidFrame = true;
        const UiDrawList& next = pass.Build(*world);
        ASSERT_EQ(frame.Vertices.size(), next.Vertices.size());
        for (size_t v = 0; v < frame.Vertices.size(); ++v)
            ASSERT_EQ(frame.Vertices[v].Uv, next.Vertices[v].Uv) << "vertex " << v << " at size " << size;
    }
    EXPECT_TRUE(changedMidFrame) << "the atlas never filled";
}

}  // namespace
}  // namespace tommerly::engine
