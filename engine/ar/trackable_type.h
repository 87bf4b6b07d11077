#pragma once

#include <cstdint>

namespace tommerly::engine {

// What a ray cast may hit, as flags.
enum class TrackableType : uint32_t {
    None = 0,
    PlaneWithinPolygon = 1,   // a detected plane, inside its outline
    PlaneWithinBounds = 2,    // a detected plane, inside the rectangle around its outline
    PlaneWithinInfinity = 4,  // a detected plane extended without end
    FeaturePoint = 8,         // a point of the tracker's point cloud
    Planes = 7,
    All = 15,
};

constexpr TrackableType operator|(TrackableType a, TrackableType b) {
    return static_cast<TrackableType>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool Has(TrackableType mask, TrackableType flag) {
    return (static_cast<uint32_t>(mask) & static_cast<uint32_t>(flag)) != 0;
}

}  // namespace tommerly::engine
