#pragma once

#include <vector>

#include "tools/house_gen/block.h"
#include "tools/house_gen/roof_shape.h"

namespace tommerly::house_gen {

// The members of one Fink (W) roof truss in the plane x = const: bottom chord, two top chords with plumb
// cuts and overhanging tails, and four webs cut to fit between the chords.
class RoofTruss {
  public:
    static constexpr double WebWidthMm = 98;
    static constexpr double WebThicknessMm = 36;

    // `x0` is the low-x face of the chords.
    static std::vector<Block> Members(const RoofShape& roof, double x0);

  private:
    static Block Web(const RoofShape& roof, double xMid, double bottomZ, double topZ);
};

}  // namespace tommerly::house_gen
