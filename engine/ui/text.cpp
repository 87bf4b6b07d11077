/*
 * Turns a string into textured glyph quads and keeps them between frames. `Emit` compares the
 * present inputs with those of the stored layout and calls `Layout` only on a difference; `Layout`
 * has `Parse` split the string into characters with a bold flag, breaks them into lines, then
 * places each glyph. Layout is done in whole pixels relative to the rectangle's lower-left corner,
 * and `Emit` adds the position and colour, so moving or recolouring a label needs no new layout.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/glyph_atlas.h"

namespace tommerly::engine {

namespace {

// The code point at `i`, moving `i` past it; a broken sequence gives U+FFFD and moves one byte.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length; 0 marks a byte that cannot start a sequence, such
    // as a stray continuation byte.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + size_t(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the lead byte's payload bits; each following byte adds six. C3 A9 gives 3, then 3 * 64
    // + 0x29 = 0xE9.
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) {
        const auto n = static_cast<unsigned char>(s[i + size_t(k)]);
        // Only the lead byte is consumed, so the byte that broke the sequence is read again as a
        // possible start.
        if ((n >> 6) != 2) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (n & 0x3F);
    }
    i += size_t(len);
    return c;
}

int PixelSize(float size, float scale) {
    return std::max(1, int(std::lround(size * scale)));
}

}  // namespace

void Text::Parse() {
    _items.clear();
    const std::string_view s = Content;
    bool bold = Style == FontStyle::Bold;
    const bool baseBold = bold;
    size_t i = 0;
    while (i < s.size()) {
        if (RichText && s[i] == '<') {
            if (s.compare(i, 3, "<b>") == 0) {
                bold = true;
                i += 3;
                continue;
            }
            if (s.compare(i, 4, "</b>") == 0) {
                // Returns to the label's own style, so a bold label stays bold after a closing
                // tag. Tags do not nest: one closing tag ends any number of opening ones.
                bold = baseBold;
                i += 4;
                continue;
            }
        }
        const char32_t c = NextCodePoint(s, i);
        // Dropped so that "\r\n" makes a single line break.
        if (c == '\r') continue;
        _items.push_back({c, bold});
    }
}

void Text::Layout(glm::vec2 sizePx, float scale) {
    _quads.clear();
    _lines.clear();
    _missing = 0;
    _lineCount = 0;
    if (!Font) return;
    Parse();
    const int px = PixelSize(FontSize, scale);
    const FontMetrics m = Font->Metrics(px, false);
    const float lineHeight = std::max(1.0f, m.LineHeight * LineSpacing);
    const bool wrap = HorizontalOverflow == HorizontalWrapMode::Wrap && sizePx.x > 0;

    // Break into lines.
    size_t begin = 0;
    float pen = 0;
    size_t lastSpace = SIZE_MAX;  // index of the last space on the current line
    float widthAtSpace = 0;
    for (size_t k = 0; k < _items.size(); ++k) {
        const Item it = _items[k];
        if (it.C == '\n') {
            _lines.push_back({begin, k, pen});
            begin = k + 1;
            pen = 0;
            lastSpace = SIZE_MAX;
            continue;
        }
        const float adv = Font->GetGlyph(it.C, px, it.Bold).Advance;
        // The half pixel absorbs rounding. `k > begin` leaves at least one character on a line
        // however narrow the rectangle, and a space never starts a wrap, so it may hang past the
        // edge.
        if (wrap && pen + adv > sizePx.x + 0.5f && k > begin && it.C != ' ') {
            if (lastSpace != SIZE_MAX) {
                // The space belongs to neither line, and what followed it is measured again for
                // the new one. With advances of 10 and a width of 50, "aaa bbb" overflows at the
                // second b: the first line is "aaa" with width 30, and the next starts with a pen
                // of 10.
                _lines.push_back({begin, lastSpace, widthAtSpace});
                begin = lastSpace + 1;
                pen = 0;
                for (size_t j = begin; j < k; ++j)
                    pen += Font->GetGlyph(_items[j].C, px, _items[j].Bold).Advance;
            } else {
                _lines.push_back({begin, k, pen});
                begin = k;
                pen = 0;
            }
            lastSpace = SIZE_MAX;
        }
        if (it.C == ' ') {
            lastSpace = k;
            widthAtSpace = pen;
        }
        pen += adv;
    }
    // Added even for empty text, so there is at least one line and the clamp below has valid
    // bounds.
    _lines.push_back({begin, _items.size(), pen});

    size_t lines = _lines.size();
    // A height of 50 with lines of 20 keeps 2. The added 0.01 stops an exact fit from losing its
    // last line to rounding.
    if (VerticalOverflow == VerticalWrapMode::Truncate)
        lines = std::clamp<size_t>(size_t(std::floor(sizePx.y / lineHeight + 0.01f)), 1, lines);
    _lineCount = int(lines);

    const int align = int(Alignment);
    // Relies on `TextAnchor` listing three columns per row: `MiddleRight` is 5, so column 2 and
    // row 1.
    const int col = align % 3, row = align / 3;
    const float blockH = float(lines) * lineHeight;
    // y points up, so this is the block's upper edge: for a block of 40 in a height of 100 it is
    // 100, 70 or 40.
    const float blockTop = row == 0 ? sizePx.y : row == 1 ? (sizePx.y + blockH) * 0.5f : blockH;
    // Centre the glyphs' own height in each line's height.
    const float lead = (lineHeight - (m.Ascender - m.Descender)) * 0.5f;
    for (size_t l = 0; l < lines; ++l) {
        const Line& line = _lines[l];
        // Baseline and glyph positions are rounded to whole pixels, while the pen keeps its
        // fractions so that rounding errors do not add up along the line.
        const float baseline = std::round(blockTop - float(l) * lineHeight - lead - m.Ascender);
        float x = col == 0 ? 0 : col == 1 ? (sizePx.x - line.Width) * 0.5f : sizePx.x - line.Width;
        x = std::round(x);
        for (size_t k = line.Begin; k < line.End; ++k) {
            const Glyph& g = Font->GetGlyph(_items[k].C, px, _items[k].Bold);
            if (g.Missing) ++_missing;
            // A glyph without width, such as a space, makes no quad but still moves the pen.
            if (g.Size.x > 0) {
                const glm::vec2 lo(std::round(x) + float(g.Bearing.x),
                                   baseline + float(g.Bearing.y - g.Size.y));
                _quads.push_back({lo, lo + glm::vec2(g.Size), g.UvLo, g.UvHi});
            }
            x += g.Advance;
        }
    }
}

void Text::Emit(UiEmit& e) {
    if (!Font) return;
    const glm::vec2 size = glm::round(e.RectPx.Size());
    // Read before any layout, so that a change made by `Layout` itself can be noticed afterwards.
    const uint64_t generation = GlyphAtlas::Shared().Generation();
    // The string is compared last, so its characters are looked at only when everything cheaper
    // matches.
    const bool same = _laidFont == Font.get() && _laidSize == FontSize && _laidScale == e.Scale &&
                      _laidRect == size && _laidStyle == Style && _laidAlign == Alignment &&
                      _laidH == HorizontalOverflow && _laidV == VerticalOverflow && _laidRich == RichText &&
                      _laidSpacing == LineSpacing && _laidGeneration == generation && _laidContent == Content;
    if (!same) {
        Layout(size, e.Scale);
        // Rasterising may have grown the atlas; lay out again so every uv belongs to the atlas as it is now.
        if (GlyphAtlas::Shared().Generation() != generation) Layout(size, e.Scale);
        _laidFont = Font.get();
        _laidSize = FontSize;
        _laidScale = e.Scale;
        _laidRect = size;
        _laidStyle = Style;
        _laidAlign = Alignment;
        _laidH = HorizontalOverflow;
        _laidV = VerticalOverflow;
        _laidRich = RichText;
        _laidSpacing = LineSpacing;
        _laidGeneration = GlyphAtlas::Shared().Generation();
        _laidContent = Content;
    }
    const glm::vec2 origin = glm::round(e.RectPx.Min);
    for (const Quad& q : _quads)
        e.Quad(origin + q.Lo, origin + q.Hi, q.UvLo, q.UvHi, Color);
}

float Text::MeasureWidth(std::string_view s, float scale) const {
    if (!Font || scale <= 0) return 0;
    const int px = PixelSize(FontSize, scale);
    const bool bold = Style == FontStyle::Bold;
    float w = 0;
    size_t i = 0;
    while (i < s.size())
        w += Font->GetGlyph(NextCodePoint(s, i), px, bold).Advance;
    // Measured at the same rounded pixel size that drawing uses, then converted back: size 14 at
    // scale 1.5 is measured at 21 pixels, and a width of 84 pixels returns 56.
    return w / scale;
}

}  // namespace tommerly::engine
