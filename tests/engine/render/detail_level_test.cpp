#include "engine/render/detail_level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tommerly::engine {
namespace {

// Levels leave out pieces under 1/1024, 1/256 and 1/64 of the chunk's diagonal, then also what does not show
// from outside, then pieces under 1/16 as well; a level is taken when what it leaves out is under 0.8 px and
// kept while it stays under 1 px.
TEST(DetailLevelTest, ChoosesTheCoarsestLevelWhoseLeftOutPiecesStayUnderAPixel) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float diagonalPx;
        int current;
        bool outsideOnly;
        int want;
    } cases[] = {
        {"reaching the camera", inf, 3, true, 0},
        {"not a number", std::nanf(""), 2, true, 0},
        {"large on screen", 2000, 0, true, 0},
        {"1/1024 of it under 0.8 px", 800, 0, true, 1},
        {"between 0.8 and 1 px: not coarser yet", 1000, 0, true, 0},
        {"between 0.8 and 1 px: kept", 1000, 1, true, 1},
        {"over a pixel: finer again", 1100, 1, true, 0},
        {"small: the coarsest", 10, 0, true, 5},
        {"kept just under a pixel", 15, 5, true, 5},
        {"from full detail, only where there is room", 15, 0, true, 4},
        {"a step finer", 17, 5, true, 4},
        {"zoomed in at once: back to full", 5000, 5, true, 0},
        {"a level out of range is clamped", 10, 9, true, 5},
        {"a negative level is full detail", 800, -2, true, 1},
        {"part hidden: everything that shows from outside stays", 10, 0, false, 3},
        {"part hidden while coarsest", 10, 5, false, 3},
        {"part hidden, large: as before", 800, 0, false, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetailLevel::Choose(c.diagonalPx, c.current, c.outsideOnly), c.want) << c.name;
}

TEST(DetailLevelTest, FullDetailKeepsEveryPieceAndCoarserLevelsKeepTheLargeOnesAndThoseThatShow) {
    struct Case {
        int level;
        float piece, chunk;
        bool seen, kept;
    } cases[] = {
        {0, 0, 100, false, true},     {1, 0.1f, 100, false, true}, {1, 0.09f, 100, true, false},
        {3, 1.6f, 100, false, true},  {3, 1.5f, 100, true, false}, {4, 1.6f, 100, true, true},
        {4, 1.6f, 100, false, false}, {5, 6.25f, 100, true, true}, {5, 6.2f, 100, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetailLevel::Keeps(c.level, c.piece, c.chunk, c.seen), c.kept)
            << c.level << " " << c.piece << " " << c.seen;
}

}  // namespace
}  // namespace tommerly::engine
