#pragma once

#include <array>
#include <cstddef>

namespace tommerly::engine {

// Which detail a merged chunk draws at, from how large it shows. Level 0 draws every piece (separate
// solid); each coarser level leaves out the pieces under a fraction of the chunk's own diagonal, and the
// last ones also the faces that do not show from outside the chunk (see `PiecesSeenFromOutside`: a hidden
// piece, or a showing one's face against its neighbour), looked for on a grid of `Samples` across the chunk.
// A level is chosen only when what it leaves out stays under a pixel: the pieces it leaves out for their
// size, and the gaps between samples through which a face it leaves out for not showing might still show. To
// go coarser that must be under `Hysteresis` of a pixel, so that a view turning or zooming slowly does not
// flip a chunk at the boundary every frame.
struct DetailLevel {
    struct Step {
        float Fraction;    // of the chunk's diagonal: smaller pieces are left out
        bool OutsideOnly;  // faces that do not show from outside are left out too
    };
    static constexpr int Count = 6;
    static constexpr std::array<Step, Count> Steps{{{0.0f, false},
                                                    {1.0f / 1024, false},
                                                    {1.0f / 256, false},
                                                    {1.0f / 64, false},
                                                    {1.0f / 64, true},
                                                    {1.0f / 16, true}}};
    static constexpr int Samples = 256;
    static constexpr float Hysteresis = 0.8f;

    // The level to draw at when the chunk's diagonal shows `diagonalPx` pixels long at its nearest point
    // (infinite when the chunk reaches the camera) and it drew at `current` the frame before (0 for a first
    // frame). Without `outsideOnlyAllowed` (some of the chunk hidden, so that what it covered may show) only
    // levels that keep every piece showing from outside are chosen.
    static int Choose(float diagonalPx, int current, bool outsideOnlyAllowed);
    // The most a level leaves out, in pixels.
    static float LeftOutPx(int level, float diagonalPx);
    // Whether a face of a piece of size `pieceSize` is drawn at `level` in a chunk of diagonal
    // `chunkDiagonal`; `seenFromOutside` tells whether the face shows from outside.
    static bool Keeps(int level, float pieceSize, float chunkDiagonal, bool seenFromOutside) {
        const Step& s = Steps[static_cast<std::size_t>(level)];
        return pieceSize >= s.Fraction * chunkDiagonal && (seenFromOutside || !s.OutsideOnly);
    }
};

}  // namespace tommerly::engine
