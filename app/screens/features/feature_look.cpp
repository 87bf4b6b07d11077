#include "app/screens/features/feature_look.h"

#include <cmath>

#include "app/screens/kit/kit.h"
#include "core/common/unicode.h"
#include "engine/ui/font.h"

namespace tommerly::app {

int FeatureLook::LinesOf(Kit& kit, std::string_view s, float size, bool bold, float width) {
    const auto font = kit.Fonts().Body();
    if (!font || s.empty()) return 1;
    // Glyphs at twice the reference size, as a phone screen draws them; widths back in reference units.
    constexpr float Scale = 2;
    const int px = std::max(1, int(std::lround(size * Scale)));
    const auto advance = [&](char32_t c) { return font->GetGlyph(c, px, bold).Advance / Scale; };
    const auto widthOf = [&](std::string_view w) {
        float sum = 0;
        for (size_t i = 0; i < w.size();)
            sum += advance(core::Unicode::Next(w, i));
        return sum;
    };
    const float space = advance(U' ');
    // Greedy, a word at a time, as the label wraps: a word goes on the line when it fits after a space.
    int lines = 1;
    float line = -1;  // the line's width so far; -1 while it is empty
    for (size_t from = 0; from <= s.size();) {
        const size_t to = std::min(s.find(' ', from), s.size());
        const float word = widthOf(s.substr(from, to - from));
        if (line < 0) {
            line = word;
        } else if (line + space + word <= width) {
            line += space + word;
        } else {
            ++lines;
            line = word;
        }
        from = to + 1;
    }
    return lines;
}

}  // namespace tommerly::app
