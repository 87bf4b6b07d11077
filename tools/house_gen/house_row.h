#pragma once

#include <vector>

#include "tools/house_gen/element_draft.h"

namespace tommerly::house_gen {

// The benchmark variant: copies of Linbakken 15 in a row along x. House k (from 0) stands 16 m further east,
// keeps its element numbers with k × 1000 added, and prefixes its node names "Hus_NN_" so every node is named
// once. The pitch leaves more than 5 m between the roofs, so no two element centres come near each other.
class HouseRow {
  public:
    static constexpr double PitchMm = 16000;
    static constexpr int IdsPerHouse = 1000;
    static constexpr int MaxHouses = 1000;
    // 46 × 81 = 3 726 meshes and 46 × 21 852 = 1 005 192 triangles: about a million.
    static constexpr int DefaultHouses = 46;

    // Throws std::invalid_argument unless 1 ≤ houses ≤ MaxHouses.
    static std::vector<ElementDraft> Elements(int houses);
};

}  // namespace tommerly::house_gen
