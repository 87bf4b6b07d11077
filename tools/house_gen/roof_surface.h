#pragma once

#include <vector>

#include "tools/house_gen/block.h"
#include "tools/house_gen/roof_shape.h"

namespace tommerly::house_gen {

// One side of the roof: rows of concrete tiles on battens, laid on the top chords from the eaves to the ridge
// and out over the gables.
class RoofSurface {
  public:
    static constexpr int RowsPerSide = 15;
    static constexpr double ThicknessMm = 50;  // battens and tiles together

    // `north` is the side that rises from z = −overhang to the ridge.
    static std::vector<Block> Blocks(const RoofShape& roof, bool north);
    // Eaves to ridge, measured along the slope on the underside.
    static double SlopeLengthMm(const RoofShape& roof);
    static double LengthMm(const RoofShape& roof) { return roof.LengthMm + 2 * roof.GableOverhangMm; }
};

}  // namespace tommerly::house_gen
