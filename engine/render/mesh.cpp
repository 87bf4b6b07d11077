#include "engine/render/mesh.h"

namespace tommerly::engine {

void Mesh::RecalculateBounds() {
    if (Vertices.empty()) {
        LocalBounds = {};
        return;
    }
    glm::vec3 lo = Vertices[0], hi = Vertices[0];
    for (const auto& v : Vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    LocalBounds = Bounds::FromMinMax(lo, hi);
}

void Mesh::PackNormals() {
    if (Normals.empty()) return;
    if (Normals.size() == Vertices.size()) {
        PackedNormals.resize(Normals.size());
        for (size_t v = 0; v < Normals.size(); ++v)
            PackedNormals[v] = PackNormal(Normals[v]);
    }
    // What the drawing sends is packed either way: the GPU's copy stays as it is.
    std::vector<glm::vec3>().swap(Normals);
}

}  // namespace tommerly::engine
