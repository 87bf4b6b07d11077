#include "engine/render/chunk_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace tommerly::engine {

namespace {

glm::vec3 AxisOf(int group) {
    glm::vec3 a(0);
    a[group / 2] = group % 2 ? -1.0f : 1.0f;
    return a;
}

}  // namespace

int ChunkLayout::GroupOf(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, float& plane,
                         float& lean) {
    plane = 0;
    lean = 0;
    const glm::vec3 n = glm::cross(b - a, c - a);
    const float length = glm::length(n);
    if (!(length > 0) || !std::isfinite(length)) return Rest;
    const glm::vec3 unit = n / length;
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (std::abs(unit[k]) > std::abs(unit[axis])) axis = k;
    const int group = 2 * axis + (unit[axis] < 0 ? 1 : 0);
    const glm::vec3 towards = AxisOf(group);
    const float off = glm::length(unit - towards);
    if (off > AxisTolerance) return Rest;
    plane = glm::dot(towards, a);
    lean = off;
    return group;
}

void ChunkLayout::Make(std::span<const glm::vec3> positions, std::span<const Triangle> triangles,
                       std::span<const uint32_t> rest, std::vector<uint32_t>& indices, bool byFacing) {
    *this = {};
    LowestPlane.fill(std::numeric_limits<float>::max());
    HighestPlane.fill(std::numeric_limits<float>::lowest());
    const size_t n = triangles.size();
    std::vector<uint8_t> group(n);
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (size_t t = 0; t < n; ++t) {
        const auto& k = triangles[t].Corners;
        // A triangle naming a vertex out of range has no face to go by.
        if (k[0] >= positions.size() || k[1] >= positions.size() || k[2] >= positions.size()) {
            group[t] = Rest;
            continue;
        }
        const glm::vec3 &a = positions[k[0]], &b = positions[k[1]], &c = positions[k[2]];
        float plane = 0, lean = 0;
        const int g = byFacing ? GroupOf(a, b, c, plane, lean) : Rest;
        group[t] = uint8_t(g);
        lo = glm::min(lo, glm::min(a, glm::min(b, c)));
        hi = glm::max(hi, glm::max(a, glm::max(b, c)));
        if (g == Rest) continue;
        LowestPlane[size_t(g)] = std::min(LowestPlane[size_t(g)], plane);
        HighestPlane[size_t(g)] = std::max(HighestPlane[size_t(g)], plane);
        Lean[size_t(g)] = std::max(Lean[size_t(g)], lean);
    }
    if (lo.x <= hi.x) {
        Centre = (lo + hi) * 0.5f;
        Radius = glm::length(hi - lo) * 0.5f;
    }
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
        const Triangle &a = triangles[x], &b = triangles[y];
        if (group[x] != group[y]) return group[x] < group[y];
        if (a.Coarsest != b.Coarsest) return a.Coarsest > b.Coarsest;
        if (a.Member != b.Member) return a.Member < b.Member;
        return a.Size > b.Size;
    });
    indices.clear();
    indices.reserve(3 * n + rest.size());
    for (size_t k = 0; k < n; ++k) {
        const uint32_t t = order[k];
        const Triangle& tri = triangles[t];
        const auto at = uint32_t(indices.size());
        const int g = group[t];
        indices.insert(indices.end(), tri.Corners.begin(), tri.Corners.end());
        for (int l = 0; l <= std::min<int>(tri.Coarsest, DetailLevel::Count - 1); ++l)
            Kept[size_t(g)][size_t(l)] += 3;
        if (!Bands.empty() && Bands.back().Group == g && Bands.back().Level == tri.Coarsest &&
            Bands.back().Member == tri.Member)
            Bands.back().Count += 3;
        else
            Bands.push_back({tri.Member, at, 3, uint8_t(g), tri.Coarsest});
    }
    // Where each group starts: the groups lie in order, each its own count of whole triangles.
    uint32_t at = 0;
    for (int g = 0; g < Groups; ++g) {
        GroupFirst[size_t(g)] = at;
        at += Kept[size_t(g)][0];
    }
    GroupFirst[Groups] = at;
    indices.insert(indices.end(), rest.begin(), rest.end());
}

uint8_t ChunkLayout::Facing(const glm::vec3& eye, float front, bool closed) const {
    uint8_t groups = 0;
    const float reach = glm::length(eye - Centre) + Radius;
    for (int g = 0; g < Groups; ++g) {
        if (GroupFirst[size_t(g) + 1] == GroupFirst[size_t(g)]) continue;
        if (!closed || g == Rest) {
            groups |= uint8_t(1u << g);
            continue;
        }
        // A face of the group shows when the eye stands on its shown side of the face's plane; over the
        // group that is decided by the plane nearest that side, widened by what the faces lean off the
        // axis and a margin for rounding.
        const float along = glm::dot(AxisOf(g), eye);
        const float widen = Lean[size_t(g)] * reach + 1e-4f * (1 + reach + std::abs(along));
        const bool shows =
            front > 0 ? along + widen > LowestPlane[size_t(g)] : along - widen < HighestPlane[size_t(g)];
        if (shows) groups |= uint8_t(1u << g);
    }
    return groups;
}

void ChunkLayout::Draw(uint8_t groups, int level, Runs& out) const {
    out.clear();
    const auto l = size_t(std::clamp(level, 0, DetailLevel::Count - 1));
    for (int g = 0; g < Groups; ++g) {
        if (!(groups & (1u << g))) continue;
        const uint32_t first = GroupFirst[size_t(g)], count = Kept[size_t(g)][l];
        if (count == 0) continue;
        if (!out.empty() && out.back().first + out.back().second == first)
            out.back().second += count;
        else
            out.emplace_back(first, count);
    }
}

void ChunkLayout::DrawCopied(uint8_t groups, const std::array<uint32_t, Groups + 1>& starts, Runs& out) {
    out.clear();
    for (int g = 0; g < Groups; ++g) {
        if (!(groups & (1u << g))) continue;
        const uint32_t first = starts[size_t(g)], count = starts[size_t(g) + 1] - first;
        if (count == 0) continue;
        if (!out.empty() && out.back().first + out.back().second == first)
            out.back().second += count;
        else
            out.emplace_back(first, count);
    }
}

bool EyeOf(const glm::mat4& viewProj, glm::vec3& eye, float& front) {
    const glm::mat4 inv = glm::inverse(viewProj);
    // The eye is the point the view sends to infinity in every direction: clip (0, 0, z, 0).
    const glm::vec4 e = inv * glm::vec4(0, 0, 1, 0);
    if (!(std::abs(e.w) > 1e-9f * glm::length(glm::vec3(e)))) return false;
    eye = glm::vec3(e) / e.w;
    const glm::vec4 qh = inv * glm::vec4(0, 0, 0, 1);
    if (!(std::abs(qh.w) > 0)) return false;
    const glm::vec3 q = glm::vec3(qh) / qh.w;
    const glm::vec3 d = eye - q;
    const float distance = glm::length(d);
    if (!(distance > 0) || !std::isfinite(distance)) return false;
    // A small triangle in the middle of the view whose cross product points to the eye: how it winds on the
    // screen says which side of a face shows.
    const glm::vec3 helper = std::abs(d.y) < 0.9f * distance ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 u = glm::normalize(glm::cross(helper, d)) * (0.1f * distance);
    const glm::vec3 v = glm::normalize(glm::cross(d, u)) * (0.1f * distance);
    auto screen = [&](const glm::vec3& p) {
        const glm::vec4 c = viewProj * glm::vec4(p, 1);
        return glm::vec2(c) / c.w;
    };
    const glm::vec2 a = screen(q), b = screen(q + u), c = screen(q + v);
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (!std::isfinite(area) || area == 0) return false;
    front = area < 0 ? 1.0f : -1.0f;
    return true;
}

}  // namespace tommerly::engine
