#include "engine/render/detail_level.h"

#include <algorithm>
#include <cmath>

namespace tommerly::engine {

int DetailLevel::Choose(float diagonalPx, int current) {
    current = std::clamp(current, 0, Count - 1);
    if (!(diagonalPx >= 0) || std::isinf(diagonalPx)) return 0;
    // The pieces a level leaves out show `Fraction * diagonalPx` pixels at most.
    auto leftOutPx = [&](int level) { return Fraction[size_t(level)] * diagonalPx; };
    // Finer while the current level would leave out something a pixel or more across.
    int level = current;
    while (level > 0 && leftOutPx(level) > 1)
        --level;
    // Coarser only with room under the pixel.
    while (level + 1 < Count && leftOutPx(level + 1) <= Hysteresis)
        ++level;
    return level;
}

}  // namespace tommerly::engine
