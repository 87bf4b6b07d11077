#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tommerly::house_gen {

// Splits a mesh into its separate pieces the way the app's timber look does: vertices on the same point of a
// 0.2 mm weld grid count as one, and the corners of every triangle belong together. The generator relies on
// this to prove that touching studs, plates and boards stay separate pieces once the app reads them.
class PieceSplitter {
  public:
    static constexpr float WeldMm = 0.2f;

    struct Result {
        std::vector<int> PieceOfVertex;
        int Count = 0;
    };

    // `positions` holds x, y, z per vertex in mesh units; `indices` three per triangle, all in range.
    static Result Split(std::span<const float> positions, std::span<const uint32_t> indices, float mmPerUnit);
};

}  // namespace tommerly::house_gen
