#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "core/placement/scan_point.h"

namespace tommerly::engine {
struct ArDepthFrame;
class XrOrigin;
}  // namespace tommerly::engine

namespace tommerly::app {

// Gathers the points of depth pictures into one cloud in the world, for the scan fit. Each picture's pixels
// become points with a normal from their neighbours (turned towards the camera); pixels of low confidence,
// at a jump in depth (flying pixels) or without neighbours are left out. Points are thinned into cells of
// `CellM` by the way their surface faces, each cell keeping the mean of what fell into it, so walking past
// the same plate twice does not double its weight. Cells are lower than they are wide (`CellHeightM`): a
// sill plate's face is 48 mm high and the foundation's face under it stands a few centimetres further out,
// and a cell reaching over both would put its mean between the two, outside the plate.
class ScanCollector {
  public:
    float MinConfidence = 0.3f;
    float CellM = 0.04f;
    float CellHeightM = 0.015f;
    int Stride = 1;  // every n-th pixel each way

    // Adds one picture; the origin carries its session space into the world. A picture without a grid adds
    // its points without normals. Returns how many points it brought.
    int Add(const engine::ArDepthFrame& frame, const engine::XrOrigin& origin);
    void Clear();

    std::vector<core::ScanPoint> Points() const;
    size_t CellCount() const { return _cells.size(); }
    // The newest points, in the world, for drawing over the camera picture.
    const std::vector<glm::vec3>& Newest() const { return _newest; }

  private:
    struct Cell {
        glm::dvec3 Sum{0};
        glm::dvec3 NormalSum{0};
        int Count = 0;
    };
    struct KeyHash {
        size_t operator()(const std::tuple<int, int, int, int>& k) const;
    };
    void Put(glm::vec3 p, glm::vec3 n);
    std::unordered_map<std::tuple<int, int, int, int>, Cell, KeyHash> _cells;
    std::vector<glm::vec3> _newest;
};

}  // namespace tommerly::app
