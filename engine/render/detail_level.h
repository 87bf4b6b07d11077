#pragma once

#include <array>
#include <cstddef>

namespace tommerly::engine {

// Which detail a merged chunk draws at, from how large it shows. Level 0 draws every piece; level k leaves
// out the pieces (separate solids) whose size is under `Fraction[k]` of the chunk's own diagonal. A level is
// chosen only when everything it leaves out stays under a pixel; to go coarser the pieces must be under
// `Hysteresis` of a pixel, so that a view turning or zooming slowly does not flip a chunk at the boundary
// every frame.
struct DetailLevel {
    static constexpr int Count = 5;
    static constexpr std::array<float, Count> Fraction{0.0f, 1.0f / 1024, 1.0f / 256, 1.0f / 64, 1.0f / 16};
    static constexpr float Hysteresis = 0.8f;

    // The level to draw at when the chunk's diagonal shows `diagonalPx` pixels long at its nearest point
    // (infinite when the chunk reaches the camera) and it drew at `current` the frame before (0 for a first
    // frame).
    static int Choose(float diagonalPx, int current);
    // Whether a piece of size `pieceSize` is drawn at `level` in a chunk of diagonal `chunkDiagonal`.
    static bool Keeps(int level, float pieceSize, float chunkDiagonal) {
        return pieceSize >= Fraction[static_cast<std::size_t>(level)] * chunkDiagonal;
    }
};

}  // namespace tommerly::engine
