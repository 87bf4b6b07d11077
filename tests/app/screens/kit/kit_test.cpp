#include "app/screens/kit/kit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screens/kit/place.h"
#include "app/screens/kit/row_list.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/modal_layer.h"
#include "engine/ui/outline.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toast.h"
#include "engine/ui/ui_fixture.h"

namespace tommerly::app {
namespace {

using engine::UiRect;

class KitTest : public engine::testing::UiFixture {
  protected:
    Kit& K() { return Kit::Of(*canvasObject); }
    // The rectangle in the parent's top-left convention: left, top, width, height.
    glm::vec4 Rect(engine::RectTransform* rt) {
        // Canvas rectangles have y growing upward, so the top edge is Max.y and has to be
        // subtracted from the screen height. A piece placed 20 down and 22 high has Max.y 824 and
        // Min.y 802, which gives a top of 20.
        const UiRect r = rt->CanvasRect();
        return {r.Min.x, 844 - r.Max.y, r.Size().x, r.Size().y};
    }
    void TapAt(float x, float y) { Tap(x, y, x, y); }
};

TEST_F(KitTest, PlacesAreMeasuredFromTheirAnchorWithYDownward) {
    struct Case {
        Place at;
        glm::vec4 want;  // left, top, width, height on the 390 × 844 screen
    };
    // The anchor also fixes which point of the piece is offset. At TopRight, x -14 leaves 14 to
    // the right edge, so a width of 140 starts at 390 - 14 - 140 = 236. At Centre the midpoints
    // are aligned: y -150 puts the middle at 272 and the top at 272 - 37 = 235. AcrossBottom(96,
    // 356) has its lower edge 96 above the bottom and its top at 392. Column ends at 16 + 357 =
    // 373, one short of what Across gives with insets of 16.
    const Case cases[] = {
        {{16, 20, 200, 22}, {16, 20, 200, 22}},
        {{-14, 12, 140, 18, Anchor::TopRight}, {390 - 14 - 140, 12, 140, 18}},
        {{0, -150, 340, 74, Anchor::Centre}, {25, 422 - 150 - 37, 340, 74}},
        {{-10, -104, 110, 34, Anchor::BottomRight}, {390 - 10 - 110, 844 - 104 - 34, 110, 34}},
        {{0, 10, 100, 20, Anchor::Top}, {145, 10, 100, 20}},
        {Place::Fill(), {0, 0, 390, 844}},
        {Place::Fill(8, 110, 8, 150), {8, 110, 374, 844 - 260}},
        {Place::Across(56, 44), {0, 56, 390, 44}},
        {Place::Across(134, 46, 16, 16), {16, 134, 358, 46}},
        {Place::AcrossMiddle(0, 172, 20, 20), {20, 422 - 86, 350, 172}},
        {Place::AcrossBottom(0, 296), {0, 844 - 296, 390, 296}},
        {Place::AcrossBottom(96, 356), {0, 844 - 452, 390, 356}},
        {Place::Column(30, 24), {16, 30, 357, 24}},
    };
    for (const Case& c : cases) {
        engine::RectTransform* rt = K().Area(*canvasObject, "Piece", c.at);
        EXPECT_EQ(Rect(rt), c.want) << "at " << c.at.X << ", " << c.at.Y << " kind " << int(c.at.Kind);
    }
}

TEST_F(KitTest, TextsAndButtonsTakeTheirStyle) {
    engine::Text* t = K().Text(*canvasObject, "1190 × 1190", {16, 50, 340, 36},
                               {.Size = 30, .Font = FontRole::Mono, .Bold = true, .Color = palette::Ok});
    EXPECT_EQ(t->Object().Name(), "Text");
    EXPECT_EQ(t->Font, K().Fonts().Mono());
    EXPECT_EQ(t->Style, engine::FontStyle::Bold);
    EXPECT_EQ(t->FontSize, 30);
    EXPECT_EQ(t->Color, palette::Ok);
    // Text stays out of hit testing, so a label does not take the tap meant for what it lies on.
    EXPECT_FALSE(t->RaycastTarget);
    engine::Text* line =
        K().Text(*canvasObject, "logg", {10, 10, 360, 900}, {.Truncate = true, .Rich = false});
    EXPECT_EQ(line->VerticalOverflow, engine::VerticalWrapMode::Truncate);
    EXPECT_FALSE(line->RichText);
    // Neither this style nor its neighbour's defaults are spelled out: without a Font the display
    // face is used.
    EXPECT_EQ(line->Font, K().Fonts().Display());

    int clicks = 0;
    engine::RectTransform* b =
        K().Button(*canvasObject, "Avvik", {-16, 226, 170, 56, Anchor::TopRight},
                   {.Fill = palette::Ground, .Ink = palette::Bad, .Size = 17, .Outline = palette::Bad},
                   [&] { ++clicks; });
    EXPECT_EQ(b->Object().Name(), "Button Avvik");
    EXPECT_EQ(b->Object().GetComponent<engine::Outline>()->EffectColor, palette::Bad);
    EXPECT_EQ(b->Object().GetComponent<engine::Outline>()->EffectDistance, glm::vec2(1.5f, -1.5f));
    const auto* label = b->Object().Children()[0]->GetComponent<engine::Text>();
    EXPECT_EQ(label->FontSize, 17);
    EXPECT_EQ(label->Color, palette::Bad);
    EXPECT_EQ(label->Alignment, engine::TextAnchor::MiddleCenter);
    // The middle of the button: its right edge is at 374, so the tap lands at 289, 254.
    TapAt(390 - 16 - 85, 226 + 28);
    EXPECT_EQ(clicks, 1);
}

TEST_F(KitTest, AnOutlineInsideTheEdgeIsFourEdgesOverTheFillThatTheTapStillReaches) {
    int clicks = 0;
    const ButtonParts b = K().Button(*canvasObject, "Sikt på nytt", {-16, 20, 120, 56, Anchor::TopRight},
                                     {.Fill = palette::Clear,
                                      .Ink = palette::CameraTimber,
                                      .Size = 17,
                                      .Wrap = false,
                                      .Outline = palette::CameraTimber,
                                      .OutlineInside = true},
                                     [&] { ++clicks; });
    EXPECT_FALSE(b->Object().GetComponent<engine::Outline>()) << "not drawn outside as well";
    engine::GameObject* frame = b->Object().FindChild("Outline");
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->Children().size(), 4u);
    const glm::vec4 outer = Rect(b.Rect);  // left, top, width, height
    const glm::vec4 want[] = {
        {outer.x, outer.y, outer.z, 1.5f},                   // top
        {outer.x, outer.y + outer.w - 1.5f, outer.z, 1.5f},  // bottom
        {outer.x, outer.y, 1.5f, outer.w},                   // left
        {outer.x + outer.z - 1.5f, outer.y, 1.5f, outer.w},  // right
    };
    for (size_t i = 0; i < 4; ++i) {
        engine::GameObject& edge = *frame->Children()[i];
        EXPECT_EQ(Rect(edge.GetComponent<engine::RectTransform>()), want[i]) << "edge " << i;
        EXPECT_EQ(edge.GetComponent<engine::Image>()->Color, palette::CameraTimber);
        EXPECT_FALSE(edge.GetComponent<engine::Image>()->RaycastTarget) << "edge " << i;
    }
    // The caption handed back is the button's label: one line, drawn after the edges.
    ASSERT_TRUE(b.Caption);
    EXPECT_EQ(b.Caption->Content, "Sikt på nytt");
    EXPECT_EQ(b.Caption->HorizontalOverflow, engine::HorizontalWrapMode::Overflow);
    EXPECT_EQ(&b.Caption->Object(), b->Object().Children().back().get());
    TapAt(390 - 16 - 1, 20 + 1);  // on the top-right corner's edge
    EXPECT_EQ(clicks, 1);

    // A label and a field can be named for what they are.
    EXPECT_EQ(K().Text(*canvasObject, "Hei", {0, 0, 10, 10}, {}, "Label")->Object().Name(), "Label");
    EXPECT_EQ(K().Field(*canvasObject, {0, 0, 10, 10}, {}, "Measured")->Object().Name(), "Measured");
}

TEST_F(KitTest, SettersLeaveAMissingPieceAloneAndFramedInsetsItsFill) {
    engine::Text* t = K().Text(*canvasObject, "Alt er sendt", {0, 0, 100, 20}, {.Color = palette::Dim});
    Kit::SetText(t, "Ikke sendt: 1", palette::CameraTimber);
    EXPECT_EQ(t->Content, "Ikke sendt: 1");
    EXPECT_EQ(t->Color, palette::CameraTimber);
    Kit::SetText(nullptr, "ingen");  // a label that is gone is left alone
    Kit::Show(nullptr, true);
    EXPECT_FALSE(Kit::Showing(nullptr));
    engine::GameObject& o = t->Object();
    Kit::Show(&o, false);
    EXPECT_FALSE(Kit::Showing(&o));
    Kit::Show(&o, true);
    EXPECT_TRUE(Kit::Showing(&o));

    // Framed: the frame colour outside, the fill inset by the given amount.
    engine::RectTransform* chip =
        K().Framed(*canvasObject, "RoleChip", {238, 14, 136, 30}, palette::Timber, palette::Ground, 1.5f);
    engine::GameObject* bg = chip->Object().FindChild("bg");
    ASSERT_TRUE(bg);
    EXPECT_EQ(chip->Object().GetComponent<engine::Image>()->Color, palette::Timber);
    EXPECT_EQ(bg->GetComponent<engine::Image>()->Color, palette::Ground);
    EXPECT_EQ(Rect(bg->GetComponent<engine::RectTransform>()), glm::vec4(239.5f, 15.5f, 133, 27));
}

TEST_F(KitTest, RowsFollowEachOtherWithAnInsetSeparatorAndTakeTheirTaps) {
    std::vector<std::string> taps;
    RowList rows(K(), *canvasObject, 14);
    engine::RectTransform* first = rows.Add(48);
    rows.Skip(34);  // a phase title goes between
    engine::RectTransform* item = rows.Add(78, [&] { taps.push_back("item"); });
    // Y is where the next row would start. The first row covers 14 to 62, the skip moves on to 96,
    // and the second row ends at 174.
    EXPECT_EQ(rows.Y(), 14 + 48 + 34 + 78);
    EXPECT_EQ(Rect(first), glm::vec4(0, 14, 390, 48));
    EXPECT_EQ(Rect(item), glm::vec4(0, 96, 390, 78));
    engine::GameObject* sep = item->Object().FindChild("Sep");
    ASSERT_TRUE(sep);
    // The line is the last unit inside the row, at 173, so it adds nothing to the row's height.
    EXPECT_EQ(Rect(sep->GetComponent<engine::RectTransform>()), glm::vec4(16, 96 + 77, 358, 1));
    EXPECT_EQ(sep->GetComponent<engine::Image>()->Color, palette::Line);
    EXPECT_EQ(first->Object().Name(), "Row");

    // This list overlaps the item row on purpose of the taps below: it starts at 134 while that
    // row runs on to 174.
    RowList kinds(K(), *canvasObject, 134, {.Name = "Kind", .Left = 16, .Right = 16, .SeparatorInset = 0});
    engine::RectTransform* wall = kinds.Add(
        46, [&] { taps.push_back("wall"); }, palette::Clear, "Kindwall");
    EXPECT_EQ(wall->Object().Name(), "Kindwall");
    EXPECT_EQ(Rect(wall), glm::vec4(16, 134, 358, 46));
    EXPECT_EQ(Rect(wall->Object().FindChild("Sep")->GetComponent<engine::RectTransform>()),
              glm::vec4(16, 179, 358, 1));

    TapAt(200, 20);  // a row without an action takes the tap and does nothing
    TapAt(200, 130);
    // At 130 there is only the item row. At 150 both lists have a row, and the one added later
    // lies on top and takes the tap alone.
    TapAt(200, 150);
    EXPECT_EQ(taps, (std::vector<std::string>{"item", "wall"}));
}

TEST_F(KitTest, PiecesForPromptsAndMessages) {
    engine::InputField* f = K().Field(
        *canvasObject, {16, 124, 200, 44},
        {.Placeholder = "Skriv målt verdi i mm", .Content = engine::InputContentType::DecimalNumber});
    EXPECT_EQ(f->ContentType, engine::InputContentType::DecimalNumber);
    EXPECT_EQ(f->Object().Name(), "Field");
    ASSERT_TRUE(f->TextComponent && f->Placeholder);
    // The field holds its placeholder through a more general type, so the cast relies on the Kit
    // having made it a Text.
    EXPECT_EQ(static_cast<engine::Text*>(f->Placeholder)->Content, "Skriv målt verdi i mm");
    EXPECT_EQ(Rect(f->TextComponent->Rect()), glm::vec4(26, 124, 180, 44)) << "inset 10 at the sides";

    engine::ModalLayer* veil = K().Modal(*canvasObject, "Layers");
    EXPECT_FALSE(veil->IsShown());
    EXPECT_EQ(veil->Object().GetComponent<engine::Image>()->Color, palette::Veil);
    EXPECT_EQ(Rect(veil->Object().GetComponent<engine::RectTransform>()), glm::vec4(0, 0, 390, 844));

    engine::Toast* toast =
        K().Toast(*canvasObject, Place::Across(64, 56, 16, 16), {0.04f, 0.05f, 0.07f, 0.92f},
                  {.Align = engine::TextAnchor::MiddleCenter});
    EXPECT_FALSE(toast->IsShowing());
    EXPECT_FALSE(toast->Object().GetComponent<engine::Image>()->RaycastTarget) << "it takes no touches";
    toast->Show("AR lastes …", 3);
    EXPECT_EQ(toast->Label->Content, "AR lastes …");
    EXPECT_TRUE(toast->IsShowing());
}

TEST_F(KitTest, OneKitPerCanvasHoldingItsPlatformFontsAndPalette) {
    Kit& kit = K();
    EXPECT_EQ(&Kit::Of(*canvasObject->FindChild("EventSystem")), &kit) << "found from anything under it";
    EXPECT_EQ(&kit.Platform(), &platform);
    EXPECT_EQ(kit.Colors().Ground, palette::Ground);
    engine::GameObject* check = world->CreateObject("Check");
    Kit& own = *check->AddComponent<Kit>(platform, kit.SharedFonts(), Palette::CheckScreen());
    EXPECT_EQ(&Kit::Of(*check->CreateChild("Card")), &own);
    EXPECT_EQ(own.Colors().Ground, palette::CameraBar);
    EXPECT_EQ(&own.Fonts(), &kit.Fonts());
    EXPECT_EQ(Palette::FeatureTabs().Line, palette::CameraLine);
    EXPECT_EQ(Palette::ScopeSheet().Ground, palette::DeepGround);
    EXPECT_EQ(Palette::CheckScreen().Timber, palette::CameraTimber);
    EXPECT_EQ(Palette::DrawingSide().Timber, palette::Timber);
}

}  // namespace
}  // namespace tommerly::app
