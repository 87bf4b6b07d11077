#pragma once

namespace tommerly::engine {

// How well a trackable (plane, anchor) is tracked right now.
enum class TrackingState { None, Limited, Tracking };

// Which parts of a tracked device's pose are valid, as the integer flags the pose driver reads.
enum InputTrackingState : int {
    TrackingNone = 0,
    TrackingPosition = 1,
    TrackingRotation = 2,
    TrackingPositionAndRotation = 3,
};

}  // namespace tommerly::engine
