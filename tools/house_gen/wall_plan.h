#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace tommerly::house_gen {

enum class OpeningFamily { Window, Door };

// A window or door in a wall panel, by its frame (karm) size.
struct OpeningPlan {
    OpeningFamily Family = OpeningFamily::Window;
    double WidthMm = 0;
    double HeightMm = 0;
    double SillMm = 0;    // underside of the frame above the floor (the sole plate's underside); 0 for doors
    double CentreMm = 0;  // middle of the frame along the panel
    std::string TypeNo;   // the product's type designation
};

// One prefabricated wall panel: where it stands, how big it is and which openings it has.
struct WallPlan {
    int Number = 0;  // the element number in the name, "Vegg_12_…"
    bool Exterior = true;
    int Storey = 1;
    std::string FacadeNo;  // "sør", … for exterior walls
    std::string FacadeEn;
    glm::dvec3 Origin{0.0};  // outer face, left end seen from outside, underside of the sole plate
    glm::dvec3 Along{1, 0, 0};
    glm::dvec3 Outward{0, 0, 1};
    double LengthMm = 0;
    double FrameHeightMm = 0;  // underside of the sole plate to the top of the top plate
    double SkirtMm = 0;        // how far sheathing and cladding reach down past the sole plate
    std::vector<OpeningPlan> Openings;
};

}  // namespace tommerly::house_gen
