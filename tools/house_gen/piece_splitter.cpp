/*
 * Finds the connected pieces of a triangle mesh in three passes: vertices are welded by a
 * quantised grid key, a union-find joins the welds at a triangle's corners, and the roots are
 * renumbered by first vertex. Piece numbers therefore run from 0 without gaps and do not depend on
 * hash order.
 */
#include "tools/house_gen/piece_splitter.h"

#include <cmath>
#include <unordered_map>

namespace tommerly::house_gen {

namespace {

uint64_t WeldKey(float s, float x, float y, float z) {
    // The product in single precision, rounded to the nearest whole number with halves to even.
    const auto i = static_cast<int64_t>(std::nearbyint(static_cast<double>(s * x)));
    const auto j = static_cast<int64_t>(std::nearbyint(static_cast<double>(s * y)));
    const auto k = static_cast<int64_t>(std::nearbyint(static_cast<double>(s * z)));
    constexpr uint64_t kMask = 2097151;
    // Keeping 21 bits per axis, sign wrapped, means points 2097152 grid steps apart on one axis
    // share a key; at 0.2 mm that is about 419 m.
    return (static_cast<uint64_t>(i) & kMask) | ((static_cast<uint64_t>(j) & kMask) << 21) |
           ((static_cast<uint64_t>(k) & kMask) << 42);
}

int Find(std::vector<int>& parent, int i) {
    while (parent[i] != i) {
        // Pointing i at its grandparent shortens the chain for later lookups.
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

void Union(std::vector<int>& parent, int a, int b) {
    const int ra = Find(parent, a);
    const int rb = Find(parent, b);
    if (ra != rb) parent[rb] = ra;
}

}  // namespace

PieceSplitter::Result PieceSplitter::Split(std::span<const float> positions,
                                           std::span<const uint32_t> indices, float mmPerUnit) {
    const size_t vertices = positions.size() / 3;
    // At 1 mm per unit s is 5, so x = 1.08 gives 5.4 and welds with 1.00, while 1.12 gives 5.6 and
    // does not.
    const float s = mmPerUnit / WeldMm;
    std::unordered_map<uint64_t, int> welds;
    welds.reserve(vertices);
    std::vector<int> weldOf(vertices);
    for (size_t v = 0; v < vertices; ++v) {
        const uint64_t key = WeldKey(s, positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]);
        weldOf[v] = welds.try_emplace(key, static_cast<int>(welds.size())).first->second;
    }
    std::vector<int> parent(welds.size());
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = static_cast<int>(i);
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        Union(parent, weldOf[indices[t]], weldOf[indices[t + 1]]);
        Union(parent, weldOf[indices[t]], weldOf[indices[t + 2]]);
    }
    Result r;
    r.PieceOfVertex.resize(vertices);
    std::unordered_map<int, int> pieceOfRoot;
    for (size_t v = 0; v < vertices; ++v) {
        const int root = Find(parent, weldOf[v]);
        r.PieceOfVertex[v] =
            pieceOfRoot.try_emplace(root, static_cast<int>(pieceOfRoot.size())).first->second;
    }
    r.Count = static_cast<int>(pieceOfRoot.size());
    return r;
}

}  // namespace tommerly::house_gen
