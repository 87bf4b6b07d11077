#pragma once

#include <vector>

#include "tools/house_gen/bounds.h"
#include "tools/house_gen/element_draft.h"

namespace tommerly::house_gen {

// The floor between the storeys: I-joists of hardboard webs between timber flanges at c/c 600 across the
// depth, a rim joist along each long wall, and a deck of chipboard sheets on top. They are of kind "other"
// (family "Bjelkelag" and "Gulv"), the drawing's "Annet" layer.
class JoistLayer {
  public:
    static constexpr double JoistHeightMm = 300;
    static constexpr double FlangeWidthMm = 47;
    static constexpr double FlangeHeightMm = 45;
    static constexpr double WebMm = 10;
    static constexpr double DeckMm = 22;
    static constexpr double CcMm = 600;

    // `frame` is the plan outline of the walls' framing (outer faces of the studs), `bottomMm` the top of the
    // lower walls. Elements come without ids: joists west to east, the two rim joists, then the deck.
    static std::vector<ElementDraft> Elements(const Bounds& frame, double bottomMm);

  private:
    // One I-joist along x (`alongX`) or along z, centred on `cross` across it, from `from` to `to`.
    static std::vector<Block> IJoist(bool alongX, double cross, double from, double to, double bottomMm);
};

}  // namespace tommerly::house_gen
