#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace tommerly::engine {

// The separate solids of a triangle list: triangles that share a corner are one piece, whether they share the
// vertex or only its position (a box whose every face has its own vertices is one piece). For each triangle,
// its piece (numbered from 0 in the order first met, `count` in all) and the piece's size: the diagonal of
// its box. `triangles` index `vertices`; a triangle with an index out of range is a piece of size zero.
struct TrianglePieces {
    std::vector<uint32_t> Piece;
    std::vector<float> Size;
    uint32_t Count = 0;

    void Find(std::span<const glm::vec3> vertices, std::span<const uint32_t> triangles);
};

// Runs f(0) … f(n − 1), in any order, on any threads; the sequential default when none is given.
using ParallelFor = std::function<void(size_t n, const std::function<void(size_t)>& f)>;

// Which pieces show from outside a set of triangles: the set is looked at orthographically from 26
// directions round it (the six sides, twelve edges and eight corners of a box), each on a grid of `samples`
// across the set's bounding sphere, and a piece shows when it is nearest at one sample at least. A piece it
// misses shows only through gaps narrower than a sample, or from between the directions. `pieceOf` gives
// each triangle's piece: below `pieces` for the pieces looked for (the grid spans them), any other number for
// triangles that only hide them. Out: one flag per piece; with `trianglesSeen`, also one flag per triangle
// (of the pieces looked for) that is nearest at a sample, so that the faces of a piece that shows which
// never do (a board's sides between its neighbours) can be told apart.
void PiecesSeenFromOutside(std::span<const glm::vec3> vertices, std::span<const uint32_t> triangles,
                           std::span<const uint32_t> pieceOf, uint32_t pieces, int samples,
                           std::vector<uint8_t>& seen, const ParallelFor& parallel = {},
                           std::vector<uint8_t>* trianglesSeen = nullptr);

}  // namespace tommerly::engine
