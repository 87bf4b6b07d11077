#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>

namespace tommerly::engine {

// One picture of the device camera. Timestamps are nanoseconds on the device's monotonic clock; a new frame
// always has a later timestamp than the one before.
struct ArCameraFrame {
    int64_t TimestampNs = 0;
    uint64_t Number = 0;        // counts frames since the device started
    float VerticalFovDeg = 60;  // of the picture as it fills the screen
    // The device's own projection for the picture, in the engine's clip conventions, where it gives one (a
    // browser's XR view does); the AR camera then draws with it.
    std::optional<glm::mat4> Projection;
};

}  // namespace tommerly::engine
