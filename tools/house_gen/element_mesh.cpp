/*
 * Turns the blocks of one element into a single triangle mesh around a rounded local origin. It
 * first finds the common bounds, then emits six faces per block with outward normals, and finally
 * measures the stored floats. Those last bounds, together with the translation, are what Extent
 * reports to the JSON writer.
 */
#include "tools/house_gen/element_mesh.h"

#include <cmath>
#include <stdexcept>

#include <glm/geometric.hpp>

namespace tommerly::house_gen {

namespace {

// The four corners of each face, in order around it (see the corner numbering of Block).
constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                              {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};

}  // namespace

ElementMesh ElementMesh::FromBlocks(const std::vector<Block>& blocks) {
    if (blocks.empty())
        throw std::invalid_argument("ElementMesh::FromBlocks(): an element needs at least one block");
    Bounds all;
    for (const auto& b : blocks) {
        const Bounds e = b.Extent();
        all.Add(e.Lo);
        all.Add(e.Hi);
    }
    const glm::dvec3 c = all.Centre();
    const glm::dvec3 originMm{std::round(c.x), std::round(c.y), std::round(c.z)};

    ElementMesh m;
    m.TranslationUnits = originMm / MeshExtent::FileUnitsToMm;
    // Six faces of four vertices make 24 vertices per block, and two triangles per face make 36
    // indices.
    m.Positions.reserve(blocks.size() * 24 * 3);
    m.Normals.reserve(blocks.size() * 24 * 3);
    m.Indices.reserve(blocks.size() * 36);
    for (const auto& block : blocks) {
        const auto& corners = block.Corners();
        glm::dvec3 centroid{0.0};
        for (const auto& p : corners)
            centroid += p;
        centroid /= 8.0;
        for (const auto& face : kFaces) {
            glm::dvec3 q[4];
            for (int i = 0; i < 4; ++i)
                q[i] = corners[face[i]];
            // The cross product of the diagonals is perpendicular to the face and twice its area
            // long, so a collapsed face shows up as a length near zero. The negated test below
            // also catches NaN.
            glm::dvec3 n = glm::cross(q[2] - q[0], q[3] - q[1]);
            const double len = glm::length(n);
            if (!(len > 1e-9))
                throw std::invalid_argument("ElementMesh::FromBlocks(): a block has a face of no area");
            n /= len;
            const glm::dvec3 faceCentre = (q[0] + q[1] + q[2] + q[3]) * 0.25;
            // The face table does not wind consistently, so the direction from the block's
            // centroid decides. For a plain box, face 0, 2, 6, 4 lies at low x but yields a +x
            // normal; swapping q[1] and q[3] gives 0, 4, 6, 2 and the normal becomes −x.
            if (glm::dot(n, faceCentre - centroid) < 0.0) {
                std::swap(q[1], q[3]);
                n = -n;
            }
            // Must be read before this face's vertices are appended. The second face starts at 4
            // and gets triangles 4, 5, 6 and 4, 6, 7.
            const auto base = static_cast<uint32_t>(m.VertexCount());
            for (const auto& p : q) {
                const glm::dvec3 local = (p - originMm) / MeshExtent::FileUnitsToMm;
                for (int a = 0; a < 3; ++a) {
                    m.Positions.push_back(static_cast<float>(local[a]));
                    m.Normals.push_back(static_cast<float>(n[a]));
                }
            }
            for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
                m.Indices.push_back(base + i);
        }
    }
    // Measured from the rounded floats rather than the blocks, so the bounds match the written
    // positions exactly.
    m.Lo = glm::vec3(m.Positions[0], m.Positions[1], m.Positions[2]);
    m.Hi = m.Lo;
    for (size_t i = 0; i < m.Positions.size(); i += 3) {
        for (int a = 0; a < 3; ++a) {
            m.Lo[a] = std::min(m.Lo[a], m.Positions[i + a]);
            m.Hi[a] = std::max(m.Hi[a], m.Positions[i + a]);
        }
    }
    return m;
}

}  // namespace tommerly::house_gen
