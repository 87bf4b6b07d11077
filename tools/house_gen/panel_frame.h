#pragma once

#include <glm/vec3.hpp>

#include "tools/house_gen/block.h"

namespace tommerly::house_gen {

// Where a wall panel stands. Panel coordinates: u along the panel, left to right seen from outside; v up from
// the underside of the sole plate; w from the inner face outwards. Along and Outward are ±x or ±z, so a box
// in panel coordinates stays a box in the file.
struct PanelFrame {
    glm::dvec3 Origin{0.0};  // outer face, left end, underside of the sole plate (file mm)
    glm::dvec3 Along{1, 0, 0};
    glm::dvec3 Outward{0, 0, 1};
    double ThicknessMm = 0;  // w of the outer face

    glm::dvec3 At(double u, double v, double w) const;
    Block Box(double u0, double u1, double v0, double v1, double w0, double w1) const;
};

}  // namespace tommerly::house_gen
