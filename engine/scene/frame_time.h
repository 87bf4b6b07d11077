#pragma once

#include <cstdint>

namespace tommerly::engine {

// The frame loop's clock: seconds since the loop started and the length of the last frame.
struct FrameTime {
    double Time = 0;      // seconds at the start of this frame
    float DeltaTime = 0;  // seconds since the previous frame
    int64_t FrameCount = 0;
};

}  // namespace tommerly::engine
