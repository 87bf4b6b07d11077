#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "tools/house_gen/block.h"
#include "tools/house_gen/element_draft.h"
#include "tools/house_gen/element_mesh.h"
#include "tools/house_gen/piece_splitter.h"

namespace tommerly::house_gen {
namespace {

glm::dvec3 At(const ElementMesh& m, uint32_t v) {
    return {m.Positions[3 * v], m.Positions[3 * v + 1], m.Positions[3 * v + 2]};
}

// Every triangle faces outwards, counter-clockwise, and carries its face's normal; the bounds hold every
// vertex.
TEST(ElementMesh, TrianglesFaceOutwardsWithTheirNormals) {
    const std::vector<Block> blocks = {
        Block::Box({0, 0, 0}, {48, 2400, 198}),
        Block::Frame({100, 0, 0}, {48, 0, 0}, {0, 171, 0}, {0, 2598, 4500}),  // a top chord, plumb cut
        Block::FromCorners({glm::dvec3{300, 0, 0},
                            {319, 0, 0},
                            {300, 0, 8000},
                            {319, 0, 8000},
                            {300, 150, 260},
                            {319, 150, 260},
                            {300, 150, 7740},
                            {319, 150, 7740}}),  // a gable board
    };
    const ElementMesh m = ElementMesh::FromBlocks(blocks);
    ASSERT_EQ(m.VertexCount(), 3u * 24);
    ASSERT_EQ(m.TriangleCount(), 3u * 12);
    for (size_t t = 0; t < m.TriangleCount(); ++t) {
        const uint32_t a = m.Indices[3 * t], b = m.Indices[3 * t + 1], c = m.Indices[3 * t + 2];
        const size_t block = a / 24;
        glm::dvec3 centre{0.0};
        for (uint32_t v = block * 24; v < block * 24 + 24; ++v)
            centre += At(m, v);
        centre /= 24.0;
        const glm::dvec3 geometric = glm::cross(At(m, b) - At(m, a), At(m, c) - At(m, a));
        const glm::dvec3 stored{m.Normals[3 * a], m.Normals[3 * a + 1], m.Normals[3 * a + 2]};
        EXPECT_GT(glm::dot(geometric, stored), 0.0) << "triangle " << t;
        EXPECT_GT(glm::dot(stored, (At(m, a) + At(m, b) + At(m, c)) / 3.0 - centre), 0.0) << "triangle " << t;
        EXPECT_NEAR(glm::length(stored), 1.0, 1e-6);
    }
    for (size_t v = 0; v < m.VertexCount(); ++v) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_LE(m.Lo[k], m.Positions[3 * v + k]);
            EXPECT_GE(m.Hi[k], m.Positions[3 * v + k]);
        }
    }
    // The translation is a whole millimetre near the middle, and the extent is the blocks' own, in mm.
    const MeshExtent e = m.Extent();
    EXPECT_NEAR(e.MinMm[0], 0, 1e-3);
    EXPECT_NEAR(e.MaxMm[1], 171 + 2598, 1e-3);
    EXPECT_NEAR(e.MaxMm[2], 8000, 1e-3);
    EXPECT_NEAR(e.CentreMm[2], 4000, 1e-3);
    EXPECT_NEAR(e.DimsMm[0], 319, 1e-3);
}

TEST(ElementMesh, RefusesFlatBlocks) {
    EXPECT_THROW(ElementMesh::FromBlocks({}), std::invalid_argument);
    EXPECT_THROW(ElementMesh::FromBlocks({Block::Frame({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1})}),
                 std::invalid_argument);
    EXPECT_THROW(Block::Box({0, 0, 0}, {10, 0, 10}), std::invalid_argument);
}

// Cutting joints keeps the outline and parts pieces that touch; without it the weld joins them.
TEST(ElementDraft, JointsKeepTouchingPiecesApartAndTheOutlineWhole) {
    ElementDraft d;
    d.Blocks = {Block::Box({0, 0, 0}, {5000, 48, 198}),   // sole plate
                Block::Box({0, 48, 0}, {48, 2352, 198}),  // end stud on it: shares the plate's corner
                Block::Box({0, 2352, 0}, {5000, 2400, 198})};
    auto pieces = [](const ElementDraft& e) {
        const ElementMesh m = ElementMesh::FromBlocks(e.Blocks);
        return PieceSplitter::Split(m.Positions, m.Indices, 100.0f).Count;
    };
    EXPECT_EQ(pieces(d), 1);
    d.CutJoints();
    EXPECT_EQ(pieces(d), 3);
    const MeshExtent e = ElementMesh::FromBlocks(d.Blocks).Extent();
    EXPECT_NEAR(e.DimsMm[0], 5000, 1e-3);
    EXPECT_NEAR(e.DimsMm[1], 2400, 1e-3);
    EXPECT_NEAR(e.DimsMm[2], 198, 1e-3);
}

// The weld grid of the timber look at 1 mm per unit: 0.2 mm, rounded to the nearest point.
TEST(PieceSplitter, WeldsOnTheSameGridPointOnly) {
    struct Case {
        float secondX;
        int pieces;
    };
    for (const Case c : {Case{1.00f, 1}, Case{1.08f, 1}, Case{1.12f, 2}}) {
        // Two triangles whose only near vertices sit at x = 1.00 and x = secondX.
        const std::vector<float> positions = {0,         0, 0, 1.00f, 0, 0, 0, 1, 0,
                                              c.secondX, 0, 0, 3,     0, 0, 3, 1, 0};
        const std::vector<uint32_t> indices = {0, 1, 2, 3, 4, 5};
        EXPECT_EQ(PieceSplitter::Split(positions, indices, 1.0f).Count, c.pieces) << "x = " << c.secondX;
    }
}

}  // namespace
}  // namespace tommerly::house_gen
