#include "engine/render/mesh_pieces.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/mesh.h"
#include "engine/render/primitives.h"

namespace tommerly::engine {
namespace {

// Boxes whose faces each have their own vertices (as a model's blocks do), one after another.
struct Boxes {
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> triangles;
    void Add(glm::vec3 centre, glm::vec3 size) {
        const auto box = Primitives::BoxMesh();
        const auto base = uint32_t(vertices.size());
        for (const glm::vec3& v : box->Vertices)
            vertices.push_back(centre + v * size);
        for (uint32_t i : box->Triangles)
            triangles.push_back(base + i);
    }
};

// A closed hollow cube of six slabs, overlapping where they meet (no two with a corner at the same place),
// with a box inside it and one outside it.
Boxes HollowCube() {
    Boxes b;
    const glm::vec3 sizes[3] = {{0.2f, 4.2f, 4.2f}, {3.9f, 0.2f, 4.1f}, {3.9f, 3.9f, 0.2f}};
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-2.0f, 2.0f}) {
            glm::vec3 centre(0);
            centre[axis] = side;
            b.Add(centre, sizes[axis]);
        }
    b.Add({0, 0, 0}, glm::vec3(1));     // inside
    b.Add({5, 0, 0}, glm::vec3(0.5f));  // outside
    return b;
}

TEST(MeshPiecesTest, TrianglesSharingCornerPositionsAreOnePieceWithTheSizeOfItsBox) {
    const Boxes b = HollowCube();
    TrianglePieces found;
    found.Find(b.vertices, b.triangles);
    const size_t perBox = Primitives::BoxMesh()->Triangles.size() / 3;
    ASSERT_EQ(found.Count, 8u) << "each box is one piece though no face shares a vertex with another";
    for (size_t t = 0; t < found.Piece.size(); ++t)
        EXPECT_EQ(found.Piece[t], t / perBox) << t;
    EXPECT_NEAR(found.Size[6 * perBox], std::sqrt(3.0f), 1e-5f) << "the inner box";
    EXPECT_NEAR(found.Size[7 * perBox], 0.5f * std::sqrt(3.0f), 1e-5f) << "the outer one";
    EXPECT_NEAR(found.Size[0], glm::length(glm::vec3(0.2f, 4.2f, 4.2f)), 1e-4f) << "a slab";

    // An index out of range makes its triangle a piece of its own, of no size.
    Boxes broken = b;
    broken.triangles[0] = 100000;
    found.Find(broken.vertices, broken.triangles);
    EXPECT_EQ(found.Size[0], 0.0f);
    EXPECT_EQ(found.Count, 9u);
}

TEST(MeshPiecesTest, APieceWhollyEnclosedDoesNotShowFromOutsideAndTheRestDo) {
    const Boxes b = HollowCube();
    const size_t perBox = Primitives::BoxMesh()->Triangles.size() / 3;
    std::vector<uint32_t> pieceOf(b.triangles.size() / 3);
    for (size_t t = 0; t < pieceOf.size(); ++t)
        pieceOf[t] = uint32_t(t / perBox);
    std::vector<uint8_t> seen;
    size_t calls = 0;
    const ParallelFor sequential = [&](size_t n, const std::function<void(size_t)>& f) {
        calls += n;
        for (size_t i = 0; i < n; ++i)
            f(i);
    };
    PiecesSeenFromOutside(b.vertices, b.triangles, pieceOf, 8, 64, seen, sequential);
    ASSERT_EQ(seen.size(), 8u);
    for (int slab = 0; slab < 6; ++slab)
        EXPECT_TRUE(seen[size_t(slab)]) << "slab " << slab;
    EXPECT_FALSE(seen[6]) << "the box inside";
    EXPECT_TRUE(seen[7]) << "the box outside";
    EXPECT_EQ(calls, 26u) << "every direction looked along once";

    // With one slab gone the inner box shows through the hole.
    Boxes open;
    std::vector<uint32_t> openPieces;
    for (size_t t = perBox; t < pieceOf.size(); ++t) {
        for (int k = 0; k < 3; ++k)
            open.triangles.push_back(b.triangles[3 * t + size_t(k)]);
        openPieces.push_back(pieceOf[t]);
    }
    PiecesSeenFromOutside(b.vertices, open.triangles, openPieces, 8, 64, seen);
    EXPECT_FALSE(seen[0]) << "the slab left out";
    EXPECT_TRUE(seen[6]) << "the box inside, through the hole";
}

// Three boards side by side with gaps far under a sample: every board shows, but the faces that turn to a
// neighbour never do, and the outer faces all do.
TEST(MeshPiecesTest, TheFacesOfAShowingPieceThatTurnToItsNeighboursDoNotShow) {
    Boxes b;
    for (int i = 0; i < 3; ++i)
        b.Add({float(i) * 1.001f, 0, 0}, {1, 3, 0.2f});
    const std::vector<uint32_t> pieceOf{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1,
                                        1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    std::vector<uint8_t> seen, triangles;
    PiecesSeenFromOutside(b.vertices, b.triangles, pieceOf, 3, 128, seen, {}, &triangles);
    EXPECT_EQ(seen, std::vector<uint8_t>(3, 1));
    ASSERT_EQ(triangles.size(), 36u);
    for (size_t t = 0; t < 36; ++t) {
        const glm::vec3& a = b.vertices[b.triangles[3 * t]];
        const glm::vec3 n = glm::normalize(
            glm::cross(b.vertices[b.triangles[3 * t + 1]] - a, b.vertices[b.triangles[3 * t + 2]] - a));
        const size_t board = t / 12;
        // A face along x turns to a neighbour unless it is the row's outer end.
        const bool towardsNeighbour =
            std::abs(n.x) > 0.9f && !((board == 0 && a.x < -0.4f) || (board == 2 && a.x > 2.4f));
        EXPECT_EQ(triangles[t] != 0, !towardsNeighbour) << "board " << board << " triangle " << t % 12;
    }
}

}  // namespace
}  // namespace tommerly::engine
