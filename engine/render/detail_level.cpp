#include "engine/render/detail_level.h"

#include <algorithm>
#include <cmath>

namespace tommerly::engine {

float DetailLevel::LeftOutPx(int level, float diagonalPx) {
    const Step& s = Steps[std::size_t(level)];
    const float pieces = s.Fraction * diagonalPx;
    return s.OutsideOnly ? std::max(pieces, diagonalPx / float(Samples)) : pieces;
}

int DetailLevel::Choose(float diagonalPx, int current, bool outsideOnlyAllowed) {
    if (!(diagonalPx >= 0) || std::isinf(diagonalPx)) return 0;
    int last = Count - 1;
    if (!outsideOnlyAllowed)
        while (last > 0 && Steps[std::size_t(last)].OutsideOnly)
            --last;
    int level = std::clamp(current, 0, last);
    // Finer while the current level would leave out something a pixel or more across.
    while (level > 0 && LeftOutPx(level, diagonalPx) > 1)
        --level;
    // Coarser only with room under the pixel.
    while (level < last && LeftOutPx(level + 1, diagonalPx) <= Hysteresis)
        ++level;
    return level;
}

}  // namespace tommerly::engine
