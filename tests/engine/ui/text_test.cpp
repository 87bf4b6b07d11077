/*
 * Lays labels out without a window or a world: Lay emits a Text component into a draw list, and
 * the tests read back line counts, glyph quads and the box around them. Settings such as overflow
 * and alignment stay on the Text between calls in a test, so a test sets them back when a later
 * step needs the former value. The y axis points up, so upper text has the larger y.
 */
#include "engine/ui/text.h"

#include <gtest/gtest.h>

#include "engine/ui/font.h"
#include "engine/ui/ui_draw_list.h"

namespace tommerly::engine {
namespace {

// Lays a label out in a rectangle (pixels = units) and returns its glyph quads.
class TextLayout : public ::testing::Test {
  protected:
    void SetUp() override {
        font = Font::BuiltIn();
        // A fatal failure in SetUp makes gtest skip the test body, so no test here goes on with a
        // null font.
        if (!font) GTEST_FAIL() << "the built-in font (fonts-dejavu-core) is missing";
        text.Font = font;
        text.FontSize = 20;
    }
    // Returns the fixture's own list, which the next call clears; copy the vertices to compare two
    // layouts.
    const UiDrawList& Lay(const std::string& s, UiRect rect = {{0, 0}, {200, 100}}) {
        text.Content = s;
        list.Clear();
        // The clip rectangle reaches 10000 units to every side, so text that runs out of rect
        // still shows up in the list.
        UiEmit e{list, rect, 1, {{-1e4f, -1e4f}, {1e4f, 1e4f}}};
        text.Emit(e);
        return list;
    }
    // Six vertices to a glyph: two triangles.
    size_t Quads() const { return list.Vertices.size() / 6; }
    // The box around every glyph drawn.
    UiRect Ink() const {
        // Starts inside out so that the first vertex sets both corners; with nothing drawn it
        // stays that way, Min above Max.
        UiRect r{glm::vec2(1e9f), glm::vec2(-1e9f)};
        for (const auto& v : list.Vertices) {
            r.Min = glm::min(r.Min, v.Position);
            r.Max = glm::max(r.Max, v.Position);
        }
        return r;
    }

    std::shared_ptr<Font> font;
    Text text;
    UiDrawList list;
};

TEST_F(TextLayout, WrapsAtSpacesAndOverflowsOnOneLineWhenAsked) {
    Lay("aaaa bbbb cccc dddd eeee ffff");
    EXPECT_GE(text.LineCount(), 2);
    EXPECT_LE(Ink().Max.x, 200.5f) << "wrapped lines stay inside the rectangle";
    // Six words of four letters.
    EXPECT_EQ(Quads(), 24u) << "spaces draw nothing";
    text.HorizontalOverflow = HorizontalWrapMode::Overflow;
    Lay("aaaa bbbb cccc dddd eeee ffff");
    EXPECT_EQ(text.LineCount(), 1);
    EXPECT_GT(Ink().Max.x, 200) << "runs past the rectangle";
    text.HorizontalOverflow = HorizontalWrapMode::Wrap;
    Lay("line one\nline two");
    EXPECT_EQ(text.LineCount(), 2);
    // A word longer than the rectangle is broken inside.
    Lay("abcdefghijklmnopqrstuvwxyzabcdefghijkl");
    EXPECT_GE(text.LineCount(), 2);
}

TEST_F(TextLayout, TheNineAlignmentsPlaceTheTextInItsRectangle) {
    const UiRect box{{0, 0}, {300, 120}};
    struct Case {
        TextAnchor a;
        int col, row;  // 0 left/top, 1 centre, 2 right/bottom
    } cases[] = {
        {TextAnchor::UpperLeft, 0, 0},  {TextAnchor::UpperCenter, 1, 0},  {TextAnchor::UpperRight, 2, 0},
        {TextAnchor::MiddleLeft, 0, 1}, {TextAnchor::MiddleCenter, 1, 1}, {TextAnchor::MiddleRight, 2, 1},
        {TextAnchor::LowerLeft, 0, 2},  {TextAnchor::LowerCenter, 1, 2},  {TextAnchor::LowerRight, 2, 2}};
    for (const auto& c : cases) {
        text.Alignment = c.a;
        Lay("Hei", box);
        // "Hei" has no descender and its ink is smaller than its line, so the bounds leave some
        // room, more for the middle row than for the centre column.
        const UiRect ink = Ink();
        SCOPED_TRACE(int(c.a));
        if (c.col == 0) {
            EXPECT_LT(ink.Min.x, 5);
        }
        if (c.col == 1) {
            EXPECT_NEAR(ink.Center().x, 150, 4);
        }
        if (c.col == 2) {
            EXPECT_GT(ink.Max.x, 292);
        }
        if (c.row == 0) {
            EXPECT_GT(ink.Max.y, 100);
        }
        if (c.row == 1) {
            EXPECT_NEAR(ink.Center().y, 60, 6);
        }
        if (c.row == 2) {
            EXPECT_LT(ink.Min.y, 14);
        }
    }
}

TEST_F(TextLayout, BoldTagsSwitchTheFaceAndAreNotDrawn) {
    // Keeps both versions on one line, so that their widths can be compared.
    text.HorizontalOverflow = HorizontalWrapMode::Overflow;
    Lay("Hold <b>øvre hjørne</b> her");
    const size_t withTags = Quads();
    // 4 + 4 + 6 + 3 letters: the tags add no quads.
    EXPECT_EQ(withTags, 17u);
    const float boldWidth = Ink().Size().x;
    Lay("Hold øvre hjørne her");
    EXPECT_EQ(Quads(), withTags);
    EXPECT_GT(boldWidth, Ink().Size().x) << "bold glyphs are wider";
    text.RichText = false;
    Lay("a <b>b</b>");
    // The two letters plus 3 and 4 tag characters.
    EXPECT_EQ(Quads(), 9u) << "without rich text the tags are shown";
    text.RichText = true;
    Lay("a <i>b</i>");
    EXPECT_EQ(Quads(), 9u) << "only bold is understood";
}

TEST_F(TextLayout, TruncationDropsLinesThatDoNotFitButKeepsTheFirst) {
    const UiRect low{{0, 0}, {200, 30}};
    // At a font size of 20 a second line does not fit in a height of 30.
    Lay("one\ntwo\nthree", low);
    EXPECT_EQ(text.LineCount(), 1);
    text.VerticalOverflow = VerticalWrapMode::Overflow;
    Lay("one\ntwo\nthree", low);
    EXPECT_EQ(text.LineCount(), 3);
    text.VerticalOverflow = VerticalWrapMode::Truncate;
    Lay("one", {{0, 0}, {200, 5}});
    EXPECT_EQ(text.LineCount(), 1) << "a rectangle lower than a line still shows its first line";
}

TEST_F(TextLayout, TheLayoutIsKeptWhileNothingChanges) {
    Lay("Målt verdi 2400,5 mm");
    const auto first = list.Vertices;
    Lay("Målt verdi 2400,5 mm");
    ASSERT_EQ(list.Vertices.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(list.Vertices[i].Position, first[i].Position);
    EXPECT_EQ(text.MissingGlyphs(), 0);
    // Moving the rectangle moves the glyphs; it does not change their shapes.
    Lay("Målt verdi 2400,5 mm", {{10, 20}, {210, 120}});
    EXPECT_EQ(list.Vertices[0].Position, first[0].Position + glm::vec2(10, 20));
    // The width comes back in the same units for both values of the second argument; the margin of
    // 1 allows for small differences between them.
    EXPECT_NEAR(text.MeasureWidth("Målt", 1), text.MeasureWidth("Målt", 2), 1.0f);
}

}  // namespace
}  // namespace tommerly::engine
