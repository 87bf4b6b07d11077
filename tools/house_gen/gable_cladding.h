#pragma once

#include <vector>

#include "tools/house_gen/block.h"
#include "tools/house_gen/roof_shape.h"

namespace tommerly::house_gen {

// Sheathing, battens and horizontal cladding on the outside of a gable truss, filling the triangle between
// the top of the gable wall and the underside of the roofing. The layers match the walls below.
class GableCladding {
  public:
    // `faceX` is the outer face of the truss chords; `outward` is −1 for the west gable, +1 for the east.
    static std::vector<Block> Blocks(const RoofShape& roof, double faceX, double outward);

  private:
    // A standing piece between z0 and z1 (one side of the ridge) from `bottom` up to the roofing.
    static Block Piece(const RoofShape& roof, double x0, double x1, double z0, double z1, double bottom);
    static Block Row(const RoofShape& roof, double x0, double x1, double y0, double y1);
};

}  // namespace tommerly::house_gen
