#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace tommerly::engine {

// The separate solids of a triangle list: triangles that share a corner are one piece, whether they share the
// vertex or only its position (a box whose every face has its own vertices is one piece). For each triangle,
// the size of its piece: the diagonal of the piece's box. `triangles` index `vertices`; an index out of range
// makes its triangle a piece of size zero.
void TrianglePieceSizes(std::span<const glm::vec3> vertices, std::span<const uint32_t> triangles,
                        std::vector<float>& out);

}  // namespace tommerly::engine
