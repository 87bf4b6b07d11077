#pragma once

#include <glm/glm.hpp>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/ar/pose.h"

namespace tommerly::engine {

// One depth picture of the device: a grid of distances along the camera's rays, each with a confidence,
// taken from `Eye` (session space, as the tracker had the camera then). Row 0 is the bottom of the picture,
// column 0 its left, as the camera's viewport runs. A distance of 0 is a hole: nothing measured there.
// A device that gives points rather than a picture leaves the grid empty and fills `Points` (session space)
// and `PointConfidence` instead.
struct ArDepthFrame {
    int64_t TimestampNs = 0;
    Pose Eye;
    int Width = 0, Height = 0;
    float VerticalFovDeg = 60;
    float Aspect = 1;               // width / height of the picture
    std::vector<float> DistanceM;   // Width × Height, row by row; along the ray, not the view axis
    std::vector<float> Confidence;  // 0 (none) to 1
    std::vector<glm::vec3> Points;  // when there is no grid
    std::vector<float> PointConfidence;

    float At(int col, int row) const { return DistanceM[static_cast<size_t>(row * Width + col)]; }
    float ConfidenceAt(int col, int row) const { return Confidence[static_cast<size_t>(row * Width + col)]; }
    // The unit direction of a pixel's ray in the camera's own axes (z forward, y up).
    glm::vec3 RayLocal(float col, float row) const {
        const float tanHalf = std::tan(glm::radians(VerticalFovDeg) * 0.5f);
        const float u = (col + 0.5f) / static_cast<float>(Width),
                    v = (row + 0.5f) / static_cast<float>(Height);
        return glm::normalize(glm::vec3((u * 2 - 1) * tanHalf * Aspect, (v * 2 - 1) * tanHalf, 1));
    }
    // The measured point of a pixel, in session space; meaningful only where the distance is above 0.
    glm::vec3 PointAt(int col, int row) const {
        return Eye.Apply(RayLocal(static_cast<float>(col), static_cast<float>(row)) * At(col, row));
    }
};

}  // namespace tommerly::engine
