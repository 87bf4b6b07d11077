#include "engine/render/mesh_pieces.h"

#include <algorithm>
#include <numeric>

namespace tommerly::engine {

namespace {

uint32_t Root(std::vector<uint32_t>& parent, uint32_t i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];  // path halving
        i = parent[i];
    }
    return i;
}

bool Before(const glm::vec3& a, const glm::vec3& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
}

}  // namespace

void TrianglePieceSizes(std::span<const glm::vec3> vertices, std::span<const uint32_t> triangles,
                        std::vector<float>& out) {
    const size_t n = vertices.size(), count = triangles.size() / 3;
    out.assign(count, 0.0f);
    if (n == 0 || count == 0) return;
    // Vertices at the same position are one corner.
    std::vector<uint32_t> order(n), corner(n);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return Before(vertices[a], vertices[b]); });
    uint32_t corners = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && vertices[order[i]] != vertices[order[i - 1]]) ++corners;
        corner[order[i]] = corners;
    }
    ++corners;
    std::vector<uint32_t> parent(corners);
    std::iota(parent.begin(), parent.end(), 0u);
    auto inRange = [&](size_t t) {
        return triangles[3 * t] < n && triangles[3 * t + 1] < n && triangles[3 * t + 2] < n;
    };
    for (size_t t = 0; t < count; ++t) {
        if (!inRange(t)) continue;
        const uint32_t a = Root(parent, corner[triangles[3 * t]]);
        for (int k = 1; k < 3; ++k) {
            const uint32_t b = Root(parent, corner[triangles[3 * t + size_t(k)]]);
            if (a != b) parent[b] = a;
        }
    }
    // Each piece's box, from the corners its triangles use.
    std::vector<glm::vec3> lo(corners, glm::vec3(3.4e38f)), hi(corners, glm::vec3(-3.4e38f));
    for (size_t t = 0; t < count; ++t) {
        if (!inRange(t)) continue;
        for (int k = 0; k < 3; ++k) {
            const uint32_t v = triangles[3 * t + size_t(k)];
            const uint32_t r = Root(parent, corner[v]);
            lo[r] = glm::min(lo[r], vertices[v]);
            hi[r] = glm::max(hi[r], vertices[v]);
        }
    }
    for (size_t t = 0; t < count; ++t) {
        if (!inRange(t)) continue;
        const uint32_t r = Root(parent, corner[triangles[3 * t]]);
        out[t] = glm::length(hi[r] - lo[r]);
    }
}

}  // namespace tommerly::engine
