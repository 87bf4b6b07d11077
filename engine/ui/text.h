#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/font.h"
#include "engine/ui/graphic.h"

namespace tommerly::engine {

// The nine places a text can sit in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };
enum class FontStyle { Normal, Bold };

// A text label. With rich text on, "<b>" and "</b>" switch bold on and off (other tags are shown as they
// are). Wrapping breaks lines at spaces, and inside a word only when the word alone is wider than the
// rectangle. Truncating drops the lines that do not fit below the first. The layout is kept until the text,
// font, size, rectangle or screen scale changes, so a steady frame lays out nothing.
class Text : public Graphic {
  public:
    Text() { RaycastTarget = false; }

    std::string Content;
    std::shared_ptr<engine::Font> Font;
    float FontSize = 14;  // canvas units
    engine::FontStyle Style = FontStyle::Normal;
    TextAnchor Alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode HorizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode VerticalOverflow = VerticalWrapMode::Truncate;
    bool RichText = true;
    float LineSpacing = 1;

    void Emit(UiEmit& e) override;

    // Width in canvas units of `s` on one line in this label's font, size and style (tags are not parsed).
    float MeasureWidth(std::string_view s, float scale) const;
    // Lines of the last layout (0 before the first).
    int LineCount() const { return _lineCount; }
    // The last layout's glyphs that had to be drawn with an empty box: characters no face has.
    int MissingGlyphs() const { return _missing; }

  private:
    struct Quad {
        glm::vec2 Lo, Hi;  // pixels from the rectangle's lower-left corner
        glm::vec2 UvLo, UvHi;
    };
    struct Item {
        char32_t C;
        bool Bold;
    };
    struct Line {
        size_t Begin, End;  // items
        float Width;
    };
    void Layout(glm::vec2 sizePx, float scale);
    void Parse();

    // The inputs of the cached layout.
    std::string _laidContent;
    const engine::Font* _laidFont = nullptr;
    float _laidSize = 0, _laidScale = 0, _laidSpacing = 0;
    glm::vec2 _laidRect{-1};
    engine::FontStyle _laidStyle = FontStyle::Normal;
    TextAnchor _laidAlign = TextAnchor::UpperLeft;
    HorizontalWrapMode _laidH = HorizontalWrapMode::Wrap;
    VerticalWrapMode _laidV = VerticalWrapMode::Truncate;
    bool _laidRich = true;
    uint64_t _laidGeneration = 0;

    std::vector<Item> _items;
    std::vector<Line> _lines;
    std::vector<Quad> _quads;
    int _lineCount = 0;
    int _missing = 0;
};

}  // namespace tommerly::engine
