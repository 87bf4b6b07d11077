#include "engine/render/mesh_pieces.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

constexpr uint32_t None = std::numeric_limits<uint32_t>::max();

}  // namespace

void TrianglePieces::Find(std::span<const glm::vec3> vertices, std::span<const uint32_t> triangles) {
    const size_t n = vertices.size(), count = triangles.size() / 3;
    Piece.assign(count, 0);
    Size.assign(count, 0.0f);
    Count = 0;
    if (count == 0) return;
    auto inRange = [&](size_t t) {
        return triangles[3 * t] < n && triangles[3 * t + 1] < n && triangles[3 * t + 2] < n;
    };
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
    if (n > 0) ++corners;
    std::vector<uint32_t> parent(corners);
    std::iota(parent.begin(), parent.end(), 0u);
    for (size_t t = 0; t < count; ++t) {
        if (!inRange(t)) continue;
        const uint32_t a = Root(parent, corner[triangles[3 * t]]);
        for (int k = 1; k < 3; ++k) {
            const uint32_t b = Root(parent, corner[triangles[3 * t + size_t(k)]]);
            if (a != b) parent[b] = a;
        }
    }
    // Each piece's number and box, from the corners its triangles use.
    std::vector<uint32_t> number(corners, None);
    std::vector<glm::vec3> lo, hi;
    for (size_t t = 0; t < count; ++t) {
        if (!inRange(t)) {
            Piece[t] = Count++;
            lo.emplace_back(0);
            hi.emplace_back(0);
            continue;
        }
        uint32_t& p = number[Root(parent, corner[triangles[3 * t]])];
        if (p == None) {
            p = Count++;
            lo.emplace_back(std::numeric_limits<float>::max());
            hi.emplace_back(std::numeric_limits<float>::lowest());
        }
        Piece[t] = p;
        for (int k = 0; k < 3; ++k) {
            const glm::vec3& v = vertices[triangles[3 * t + size_t(k)]];
            lo[p] = glm::min(lo[p], v);
            hi[p] = glm::max(hi[p], v);
        }
    }
    for (size_t t = 0; t < count; ++t)
        Size[t] = glm::length(hi[Piece[t]] - lo[Piece[t]]);
}

void PiecesSeenFromOutside(std::span<const glm::vec3> vertices, std::span<const uint32_t> triangles,
                           std::span<const uint32_t> pieceOf, uint32_t pieces, int samples,
                           std::vector<uint8_t>& seen, const ParallelFor& parallel,
                           std::vector<uint8_t>* trianglesSeen) {
    seen.assign(pieces, 0);
    const size_t count = std::min(triangles.size() / 3, pieceOf.size());
    if (trianglesSeen) trianglesSeen->assign(triangles.size() / 3, 0);
    if (vertices.empty() || count == 0 || samples <= 0) return;
    // The grid spans the pieces looked for; the other triangles only hide them.
    const size_t n = vertices.size();
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (size_t t = 0; t < count; ++t) {
        if (pieceOf[t] >= pieces) continue;
        for (int k = 0; k < 3; ++k)
            if (const uint32_t i = triangles[3 * t + size_t(k)]; i < n) {
                lo = glm::min(lo, vertices[i]);
                hi = glm::max(hi, vertices[i]);
            }
    }
    if (lo.x > hi.x) return;
    const glm::vec3 centre = (lo + hi) * 0.5f;
    const float radius = std::max(glm::length(hi - lo) * 0.5f, 1e-6f);
    std::vector<glm::vec3> directions;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z)
                if (x || y || z) directions.push_back(glm::normalize(glm::vec3(x, y, z)));
    std::vector<std::vector<uint8_t>> seenFrom(directions.size());
    std::vector<std::vector<uint32_t>> nearestFrom(trianglesSeen ? directions.size() : 0);
    const auto side = size_t(samples);

    auto look = [&](size_t d) {
        const glm::vec3 dir = directions[d];
        const glm::vec3 helper = std::abs(dir.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
        const glm::vec3 u = glm::normalize(glm::cross(helper, dir)), v = glm::cross(dir, u);
        // Sample (i, j) sits at grid point (i, j); a vertex's grid point, and its depth along the look
        // (worked out per triangle: a copy of every vertex per direction would cost more memory than time).
        const float toGrid = float(samples) / (2 * radius);
        auto at = [&](uint32_t k) {
            const glm::vec3 p = vertices[k] - centre;
            return glm::vec3((glm::dot(p, u) + radius) * toGrid - 0.5f,
                             (glm::dot(p, v) + radius) * toGrid - 0.5f, glm::dot(p, dir));
        };
        std::vector<float> depth(side * side, std::numeric_limits<float>::max());
        std::vector<uint32_t> nearest(side * side, None);
        for (size_t t = 0; t < count; ++t) {
            const uint32_t ia = triangles[3 * t], ib = triangles[3 * t + 1], ic = triangles[3 * t + 2];
            if (ia >= n || ib >= n || ic >= n) continue;
            const glm::vec3 a = at(ia), b = at(ib), c = at(ic);
            const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (std::abs(area) < 1e-12f) continue;
            const int x0 = std::max(0, int(std::ceil(std::min({a.x, b.x, c.x}))));
            const int x1 = std::min(samples - 1, int(std::floor(std::max({a.x, b.x, c.x}))));
            const int y0 = std::max(0, int(std::ceil(std::min({a.y, b.y, c.y}))));
            const int y1 = std::min(samples - 1, int(std::floor(std::max({a.y, b.y, c.y}))));
            const float inv = 1 / area;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const float px = float(x), py = float(y);
                    const float wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) * inv;
                    const float wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) * inv;
                    const float wc = 1 - wa - wb;
                    if (wa < 0 || wb < 0 || wc < 0) continue;
                    const float z = wa * a.z + wb * b.z + wc * c.z;
                    const size_t s = size_t(y) * side + size_t(x);
                    if (z < depth[s]) {
                        depth[s] = z;
                        nearest[s] = uint32_t(t);
                    }
                }
        }
        std::vector<uint8_t>& mine = seenFrom[d];
        mine.assign(pieces, 0);
        for (uint32_t t : nearest)
            if (t != None && pieceOf[t] < pieces) mine[pieceOf[t]] = 1;
        if (trianglesSeen) nearestFrom[d] = std::move(nearest);
    };
    if (parallel)
        parallel(directions.size(), look);
    else
        for (size_t d = 0; d < directions.size(); ++d)
            look(d);
    for (const auto& from : seenFrom)
        for (size_t p = 0; p < pieces; ++p)
            seen[p] |= from[p];
    for (const auto& from : nearestFrom)
        for (uint32_t t : from)
            if (t != None && pieceOf[t] < pieces) (*trianglesSeen)[t] = 1;
}

}  // namespace tommerly::engine
