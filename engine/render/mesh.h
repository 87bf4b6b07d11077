#pragma once

#include <glm/ext/vector_uint4_sized.hpp>
#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/bounds.h"

namespace tommerly::engine {

// One range of `Triangles` drawn with one material.
struct SubMesh {
    uint32_t Start = 0;  // first index
    uint32_t Count = 0;  // number of indices
};

// Triangle mesh data on the CPU. Texture-coordinate sets hold four components each; set 0 is the model's own
// (u, v, 0, 0), sets 1 and 2 are free for the app. A mesh that is not readable keeps its data only on the
// GPU: the arrays are then empty and must not be relied upon.
class Mesh {
  public:
    static constexpr int UvSets = 4;

    std::string Name;
    std::vector<glm::vec3> Vertices;
    std::vector<glm::vec3> Normals;  // empty, or one per vertex
    std::array<std::vector<glm::vec4>, UvSets> Uvs;
    // A set may be kept in half precision instead (see half_float.h): half the memory here and on the GPU,
    // for values that need about three significant digits. A set is held in one form or the other; the
    // drawing reads whichever holds one value per vertex.
    std::array<std::vector<glm::u16vec4>, UvSets> HalfUvs;
    // Sets that nothing but the drawing reads (the timber look's channels, say). Their arrays here are let
    // go once a merged drawing whose shader reads them is all on the GPU, which keeps its copy; a drawing
    // made from the arrays after that (merged anew, in another merge, or the mesh drawn alone with such a
    // shader) reads zeros there, as for a set the mesh never had.
    std::array<bool, UvSets> DrawnOnly{};
    std::vector<uint32_t> Triangles;  // three indices a triangle, all submeshes one after another
    std::vector<SubMesh> SubMeshes;
    Bounds LocalBounds;
    bool IsReadable = true;

    void RecalculateBounds();
    // Tells the renderer that the arrays changed and must be uploaded again.
    void MarkChanged() { ++_version; }
    uint64_t Version() const { return _version; }

    size_t TriangleCount() const { return Triangles.size() / 3; }
    // Whether texture set `set` holds one value per vertex (in either form), and whether in half precision.
    bool HasUvSet(int set) const {
        const size_t n = Vertices.size();
        return n > 0 && (Uvs[size_t(set)].size() == n || HalfUvs[size_t(set)].size() == n);
    }
    bool UvSetIsHalf(int set) const {
        return !Vertices.empty() && HalfUvs[size_t(set)].size() == Vertices.size() &&
               Uvs[size_t(set)].size() != Vertices.size();
    }

  private:
    uint64_t _version = 0;
};

}  // namespace tommerly::engine
