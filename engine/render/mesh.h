#pragma once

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
    std::vector<uint32_t> Triangles;  // three indices a triangle, all submeshes one after another
    std::vector<SubMesh> SubMeshes;
    Bounds LocalBounds;
    bool IsReadable = true;

    void RecalculateBounds();
    // Tells the renderer that the arrays changed and must be uploaded again.
    void MarkChanged() { ++_version; }
    uint64_t Version() const { return _version; }

    size_t TriangleCount() const { return Triangles.size() / 3; }

  private:
    uint64_t _version = 0;
};

}  // namespace tommerly::engine
