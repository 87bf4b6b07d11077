#pragma once

#include <vector>

#include "tools/house_gen/element_draft.h"
#include "tools/house_gen/roof_shape.h"
#include "tools/house_gen/wall_plan.h"

namespace tommerly::house_gen {

// "Linbakken 15", the bundled demo house: two storeys of prefabricated timber-frame panels on a 10 × 8 m
// footprint, I-joists between the storeys, Fink trusses at c/c 600 and a 30° tiled roof. This is the one
// description of it; model.glb and elements.json are both made from what it builds.
//
// File axes, mm: x along the 10 m length (west → east), y up from the underside of the ground-floor sole
// plates, z across the 8 m depth (north → south); the outer faces of the cladding are x = 0 … 10000 and
// z = 0 … 8000.
class LinbakkenHouse {
  public:
    static constexpr double LengthMm = 10000;
    static constexpr double DepthMm = 8000;
    static constexpr double GroundWallHeightMm = 2500;
    static constexpr double UpperWallHeightMm = 2400;
    static constexpr double FloorZoneMm = 322;  // I-joists and deck
    static constexpr double UpperFloorMm = GroundWallHeightMm + FloorZoneMm;
    static constexpr double TrussCcMm = 600;

    // The wall panels of both storeys with their openings, in element order.
    static std::vector<WallPlan> Walls();
    static RoofShape Roof();
    // Every element of the house, ids 1, 2, … in file order and node = name.
    static std::vector<ElementDraft> Elements();

  private:
    static void AddTrusses(std::vector<ElementDraft>& out);
    static void AddRoofSurfaces(std::vector<ElementDraft>& out);
};

}  // namespace tommerly::house_gen
