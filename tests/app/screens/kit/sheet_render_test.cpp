#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/screens/kit/kit.h"
#include "app/screens/kit/sheet.h"
#include "engine/render/gl_fixture.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {
namespace {

using engine::GameObject;
using engine::RectTransform;

// A sheet drawn offscreen at the reference size, one pixel per unit, read back and looked at in known places.
class SheetRender : public engine::testing::GlFixture {
  protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (IsSkipped()) return;
        GameObject* ui = world->CreateObject("UI");
        ui->AddComponent<engine::Canvas>();
        Kit& kit = Kit::Of(*ui);
        RectTransform* content = Sheet::Build(kit, *ui, "Sheet", "Folk", nullptr).Content.Get();
        float y = 16;
        kit.Eyebrow(content->Object(), "På prosjektet", y);
        y += 30;
        RectTransform* card = kit.Card(content->Object(), {16, y, 357, 120});
        display = kit.Text(
            card->Object(), "Måling æøå ÆØÅ ± × — –", {12, 10, 330, 24},
            {.Size = 16, .Bold = false, .Color = palette::Ink, .Align = engine::TextAnchor::UpperLeft});
        mono = kit.Text(
            card->Object(), "1190 × 1190 ±10 — 3,5", {12, 44, 330, 24},
            {.Size = 16, .Bold = true, .Color = palette::Ink, .Align = engine::TextAnchor::UpperLeft});
        mono->Font = kit.Fonts().Mono();
        hand = kit.Text(
            card->Object(), "VU Zorid æøå", {12, 78, 330, 30},
            {.Size = 19, .Bold = false, .Color = palette::Ink, .Align = engine::TextAnchor::UpperLeft});
        hand->Font = kit.Fonts().Hand();
        cardTop = 56 + y;
        y += 130;
        kit.Button(content->Object(), "Lagre satser", {16, y, 200, 50},
                   {.Fill = palette::Timber, .Ink = palette::Ground}, [] {});
        buttonTop = 56 + y;
    }

    // Pixels within the rectangle (top-left origin) whose colour is close to `c`.
    int Count(int x0, int y0, int x1, int y1, glm::vec4 c, int tolerance = 14) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (Near(At(x, y), c, tolerance)) ++n;
        return n;
    }

    engine::Text *display = nullptr, *mono = nullptr, *hand = nullptr;
    float cardTop = 0, buttonTop = 0;
};

TEST_F(SheetRender, TopBarBackLabelCardBorderAndButtonShowTheirColours) {
    Draw();
    EXPECT_TRUE(Near(At(300, 5), palette::Ground)) << "top bar";
    EXPECT_TRUE(Near(At(300, 55), palette::Line)) << "hairline under the top bar";
    EXPECT_TRUE(Near(At(300, 57), palette::Ground)) << "sheet below the bar";
    EXPECT_GT(Count(16, 10, 110, 46, palette::Timber), 40) << "the ‹ Tilbake label is drawn in Timber";
    EXPECT_GT(Count(150, 10, 250, 46, palette::Ink), 20) << "the title";
    const int top = int(cardTop);
    EXPECT_TRUE(Near(At(16, top + 60), palette::Line)) << "the card's left border";
    EXPECT_TRUE(Near(At(372, top + 60), palette::Line)) << "the card's right border";
    EXPECT_TRUE(Near(At(200, top), palette::Line)) << "the card's top border";
    EXPECT_TRUE(Near(At(360, top + 115), palette::Panel)) << "inside the card";
    EXPECT_TRUE(Near(At(20, int(buttonTop) + 3), palette::Timber)) << "the button's fill";
    EXPECT_GT(Count(16, int(buttonTop), 216, int(buttonTop) + 50, palette::Ground, 20), 30)
        << "its dark label";
    EXPECT_GT(Count(16, 56 + 16, 200, 56 + 40, palette::Dim), 15) << "the eyebrow";
    // Fills and text share one atlas: the sheet, its clipped content and the bar over it are three calls.
    EXPECT_EQ(backend->Stats().UiDrawCalls, 3);
    if (const char* dir = std::getenv("TOMMERLY_TEST_PICTURES")) {
        std::string error;
        EXPECT_TRUE(frame.WritePng(std::string(dir) + "/sheet.png", error)) << error;
    }
    EXPECT_EQ(problems, "");
}

TEST_F(SheetRender, NorwegianLettersAndSignsAreGlyphsInAllThreeFaces) {
    ASSERT_TRUE(
        std::filesystem::exists(std::string(TOMMERLY_ASSETS_DIR) + "/fonts/archivo-latin-400-normal.woff2"))
        << "the font faces are installed by scripts/setup.sh (scripts/setup.d/fonts.sh)";
    Draw();
    for (engine::Text* t : {display, mono, hand}) {
        ASSERT_NE(t->Font, engine::Font::BuiltIn()) << t->Content;
        EXPECT_EQ(t->MissingGlyphs(), 0) << t->Content;
        const engine::UiRect r = t->Rect()->CanvasRect();
        const int x0 = int(r.Min.x), x1 = int(r.Max.x), y0 = 844 - int(r.Max.y), y1 = 844 - int(r.Min.y);
        EXPECT_GT(Count(x0, y0, x1, y1, palette::Ink), 60) << t->Content;
    }
    for (char32_t c : {U'æ', U'ø', U'å', U'Æ', U'Ø', U'Å', U'±', U'×', U'—', U'–', U'‹', U'·'}) {
        EXPECT_TRUE(display->Font->HasCharacter(c)) << "Archivo lacks U+" << std::hex << uint32_t(c);
        EXPECT_TRUE(mono->Font->HasCharacter(c)) << "IBM Plex Mono lacks U+" << std::hex << uint32_t(c);
    }
    for (char32_t c : {U'æ', U'ø', U'å', U'Æ', U'Ø', U'Å'})
        EXPECT_TRUE(hand->Font->HasCharacter(c)) << "Architects Daughter lacks U+" << std::hex << uint32_t(c);
}

TEST_F(SheetRender, TheMarkShowsAsARawImage) {
    auto mark = engine::Texture::FromResource(platform.PackageFolder, "mark");
    ASSERT_TRUE(mark);
    GameObject* ui = world->Find("UI");
    RectTransform* box = Kit::Of(*ui).Block(*ui, "Mark", {120, 600, 150, 150}, {1, 1, 1, 1});
    box->Object().GetComponent<engine::Image>()->SetEnabled(false);
    GameObject* pic = box->Object().CreateChild("Picture");
    pic->AddComponent<RectTransform>()->Stretch();
    pic->AddComponent<engine::RawImage>()->Texture = mark;
    Draw();
    // Where the picture has a timber stud (left stud, a quarter down), the screen shows the same colour.
    const int mx = mark->Width * 19 / 100, my = mark->Height * 45 / 100;
    const size_t i = (size_t(my) * size_t(mark->Width) + size_t(mx)) * 4;
    const glm::vec4 want(mark->Pixels[i] / 255.0f, mark->Pixels[i + 1] / 255.0f, mark->Pixels[i + 2] / 255.0f,
                         1);
    EXPECT_TRUE(Near(At(120 + 150 * 19 / 100, 600 + 150 * 45 / 100), want, 12));
    EXPECT_TRUE(Near(At(120 + 150 * 19 / 100, 600 + 150 * 45 / 100), palette::Timber, 30));
    EXPECT_EQ(backend->Stats().UiDrawCalls, 4) << "the picture is a call of its own";
}

}  // namespace
}  // namespace tommerly::app
