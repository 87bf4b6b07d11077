#pragma once

#include <cstdint>

namespace tommerly::engine {

// One picture of the device camera. Timestamps are nanoseconds on the device's monotonic clock; a new frame
// always has a later timestamp than the one before.
struct ArCameraFrame {
    int64_t TimestampNs = 0;
    uint64_t Number = 0;        // counts frames since the device started
    float VerticalFovDeg = 60;  // of the picture as it fills the screen
};

}  // namespace tommerly::engine
