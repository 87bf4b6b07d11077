#pragma once

#include <glm/glm.hpp>

#include <string>

namespace tommerly::app {

// The read-out of a corner-to-corner measurement between two world points (metres): the distance, and
// split into its part in plan and its height, in whole millimetres.
struct MeasureReadout {
    static std::string Text(glm::dvec3 a, glm::dvec3 b);
};

}  // namespace tommerly::app
