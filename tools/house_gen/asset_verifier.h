#pragma once

#include <string_view>

#include "tools/house_gen/asset_report.h"

namespace tommerly::house_gen {

// Reads a model.glb and elements.json pair the way the app will (tinygltf for the model) and checks what the
// app relies on: one record per mesh node and one node per record; every record's centre, corners and
// extents equal to its mesh's bounds within 0.01 mm; unique ids; no two centres within 20 mm (binding looks
// 10 mm round each centre); stated sizes of openings, walls, trusses and joists agreeing with the geometry
// within 1 mm; every mesh made of separate closed pieces when split as the timber look splits it.
class AssetVerifier {
  public:
    static constexpr double CentreToleranceMm = 0.01;
    static constexpr double SizeToleranceMm = 1.0;
    static constexpr double NearestCentresMm = 20.0;

    static AssetReport Verify(std::string_view glb, std::string_view elementsJson);
};

}  // namespace tommerly::house_gen
