#pragma once

#include <string>

namespace tommerly::engine {

// A shader program by name: GLSL ES 3.00 vertex and fragment text. The GL backend compiles it on first use.
// Vertex inputs sit at fixed locations: 0 position, 1 normal, 2-5 texture-coordinate sets 0-3 (vec4 each).
struct Shader {
    std::string Name;
    std::string Vertex;
    std::string Fragment;
};

}  // namespace tommerly::engine
