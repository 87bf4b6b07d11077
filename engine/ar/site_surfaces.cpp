#include "engine/ar/site_surfaces.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace tommerly::engine {
namespace {

constexpr uint32_t LeafSize = 4;

void Collect(const GameObject& o, std::vector<glm::vec3>& out) {
    if (!o.ActiveSelf()) return;
    if (const MeshFilter* f = o.GetComponent<MeshFilter>(); f && f->Mesh) {
        const Mesh& m = *f->Mesh;
        const glm::mat4 toWorld = o.GetTransform().LocalToWorld();
        for (size_t i = 0; i + 2 < m.Triangles.size(); i += 3)
            for (size_t k = 0; k < 3; ++k)
                out.push_back(glm::vec3(toWorld * glm::vec4(m.Vertices[m.Triangles[i + k]], 1)));
    }
    for (const auto& c : o.Children())
        Collect(*c, out);
}

bool SlabHit(const glm::vec3& lo, const glm::vec3& hi, const Ray& r, const glm::vec3& inv, float maxT) {
    float t0 = 0, t1 = maxT;
    for (int a = 0; a < 3; ++a) {
        float n = (lo[a] - r.Origin[a]) * inv[a], f = (hi[a] - r.Origin[a]) * inv[a];
        if (n > f) std::swap(n, f);
        t0 = std::max(t0, n);
        t1 = std::min(t1, f);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

SiteSurfaces::SiteSurfaces(const World& scene) {
    std::vector<glm::vec3> corners;
    for (const auto& root : scene.Roots())
        Collect(*root, corners);
    std::vector<glm::vec3> centres;
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        const glm::vec3 a = corners[i], b = corners[i + 1], c = corners[i + 2];
        if (glm::length(glm::cross(b - a, c - a)) < 1e-12f) continue;
        _tris.push_back({a, b - a, c - a});
        centres.push_back((a + b + c) / 3.0f);
    }
    if (!_tris.empty()) Build(0, static_cast<uint32_t>(_tris.size()), centres);
}

uint32_t SiteSurfaces::Build(uint32_t begin, uint32_t end, std::vector<glm::vec3>& centres) {
    const uint32_t index = static_cast<uint32_t>(_nodes.size());
    _nodes.push_back({});
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    glm::vec3 clo = lo, chi = hi;
    for (uint32_t i = begin; i < end; ++i) {
        const Tri& t = _tris[i];
        for (const glm::vec3& p : {t.A, t.A + t.E1, t.A + t.E2}) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        clo = glm::min(clo, centres[i]);
        chi = glm::max(chi, centres[i]);
    }
    _nodes[index].Lo = lo;
    _nodes[index].Hi = hi;
    if (end - begin <= LeafSize) {
        _nodes[index].First = begin;
        _nodes[index].Count = end - begin;
        return index;
    }
    const glm::vec3 extent = chi - clo;
    const int axis = extent.x > extent.y ? (extent.x > extent.z ? 0 : 2) : (extent.y > extent.z ? 1 : 2);
    const uint32_t mid = begin + (end - begin) / 2;
    // Sort triangles and their centres together along the axis, split at the median.
    std::vector<uint32_t> order(end - begin);
    std::iota(order.begin(), order.end(), begin);
    std::nth_element(order.begin(), order.begin() + (mid - begin), order.end(),
                     [&](uint32_t a, uint32_t b) { return centres[a][axis] < centres[b][axis]; });
    std::vector<Tri> tris;
    std::vector<glm::vec3> cs;
    for (uint32_t i : order) {
        tris.push_back(_tris[i]);
        cs.push_back(centres[i]);
    }
    std::copy(tris.begin(), tris.end(), _tris.begin() + begin);
    std::copy(cs.begin(), cs.end(), centres.begin() + begin);
    Build(begin, mid, centres);
    const uint32_t right = Build(mid, end, centres);
    _nodes[index].First = right;
    _nodes[index].Count = 0;
    return index;
}

bool SiteSurfaces::Raycast(const Ray& ray, float maxDistance, Hit& hit) const {
    if (_nodes.empty()) return false;
    const glm::vec3 inv(1 / ray.Direction.x, 1 / ray.Direction.y, 1 / ray.Direction.z);
    float best = maxDistance;
    int found = -1;
    uint32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = _nodes[stack[--top]];
        if (!SlabHit(n.Lo, n.Hi, ray, inv, best)) continue;
        if (n.Count == 0) {
            if (top + 2 > 64) continue;
            stack[top++] = n.First;
            stack[top++] = static_cast<uint32_t>(&n - _nodes.data()) + 1;
            continue;
        }
        for (uint32_t i = n.First; i < n.First + n.Count; ++i) {
            // Möller–Trumbore, both faces.
            const Tri& t = _tris[i];
            const glm::vec3 p = glm::cross(ray.Direction, t.E2);
            const float det = glm::dot(t.E1, p);
            if (std::abs(det) < 1e-12f) continue;
            const float invDet = 1 / det;
            const glm::vec3 s = ray.Origin - t.A;
            const float u = glm::dot(s, p) * invDet;
            if (u < 0 || u > 1) continue;
            const glm::vec3 q = glm::cross(s, t.E1);
            const float v = glm::dot(ray.Direction, q) * invDet;
            if (v < 0 || u + v > 1) continue;
            const float d = glm::dot(t.E2, q) * invDet;
            if (d > 1e-5f && d < best) {
                best = d;
                found = static_cast<int>(i);
            }
        }
    }
    if (found < 0) return false;
    const Tri& t = _tris[static_cast<size_t>(found)];
    glm::vec3 n = glm::normalize(glm::cross(t.E1, t.E2));
    if (glm::dot(n, ray.Direction) > 0) n = -n;
    hit = {ray.GetPoint(best), n, best};
    return true;
}

}  // namespace tommerly::engine
