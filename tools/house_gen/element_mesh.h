#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "tools/house_gen/block.h"
#include "tools/house_gen/mesh_extent.h"

namespace tommerly::house_gen {

// The triangle mesh of one element in file units (100 mm), relative to the node translation. Every face of
// every block has its own four vertices with the face normal, so each block stays a separate piece.
struct ElementMesh {
    glm::dvec3 TranslationUnits{0.0};  // a whole-millimetre point near the middle, keeps the floats small
    std::vector<float> Positions;      // x, y, z per vertex
    std::vector<float> Normals;        // x, y, z per vertex, unit length
    std::vector<uint32_t> Indices;     // three per triangle, counter-clockwise seen from outside
    glm::vec3 Lo{0.0f};                // bounds of Positions
    glm::vec3 Hi{0.0f};

    size_t VertexCount() const { return Positions.size() / 3; }
    size_t TriangleCount() const { return Indices.size() / 3; }
    MeshExtent Extent() const { return MeshExtent::From(TranslationUnits, Lo, Hi); }

    // Throws std::invalid_argument for no blocks or a block with a face of no area.
    static ElementMesh FromBlocks(const std::vector<Block>& blocks);
};

}  // namespace tommerly::house_gen
