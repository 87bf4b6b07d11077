#include "engine/render/detail_level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tommerly::engine {
namespace {

// Levels leave out pieces under 1/1024, 1/256, 1/64 and 1/16 of the chunk's diagonal; a level is taken when
// what it leaves out is under 0.8 px and kept while it stays under 1 px.
TEST(DetailLevelTest, ChoosesTheCoarsestLevelWhoseLeftOutPiecesStayUnderAPixel) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float diagonalPx;
        int current;
        int want;
    } cases[] = {
        {"reaching the camera", inf, 3, 0},
        {"not a number", std::nanf(""), 2, 0},
        {"large on screen", 2000, 0, 0},
        {"1/1024 of it under 0.8 px", 800, 0, 1},
        {"between 0.8 and 1 px: not coarser yet", 1000, 0, 0},
        {"between 0.8 and 1 px: kept", 1000, 1, 1},
        {"over a pixel: finer again", 1100, 1, 0},
        {"small: the coarsest", 10, 0, 4},
        {"kept just under a pixel", 15, 4, 4},
        {"from full detail, only where there is room", 15, 0, 3},
        {"a step finer", 17, 4, 3},
        {"zoomed in at once: back to full", 5000, 4, 0},
        {"a level out of range is clamped", 10, 9, 4},
        {"a negative level is full detail", 800, -2, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetailLevel::Choose(c.diagonalPx, c.current), c.want) << c.name;
}

TEST(DetailLevelTest, FullDetailKeepsEveryPieceAndCoarserLevelsKeepTheLargeOnes) {
    struct Case {
        int level;
        float piece, chunk;
        bool kept;
    } cases[] = {
        {0, 0, 100, true},     {1, 0.1f, 100, true},  {1, 0.09f, 100, false}, {3, 1.6f, 100, true},
        {3, 1.5f, 100, false}, {4, 6.25f, 100, true}, {4, 6.2f, 100, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetailLevel::Keeps(c.level, c.piece, c.chunk), c.kept) << c.level << " " << c.piece;
}

}  // namespace
}  // namespace tommerly::engine
