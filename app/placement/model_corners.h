#pragma once

#include <glm/glm.hpp>

namespace tommerly::app {

// Two diagonally opposite corners of the building at floor level, in the model's axes at metre scale, with
// the distance between them and the number of walls they were taken from.
struct ModelCorners {
    glm::vec3 A{0};
    glm::vec3 B{0};
    double BaselineM = 0;
    int Walls = 0;
};

}  // namespace tommerly::app
