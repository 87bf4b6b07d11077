#pragma once

namespace tommerly::engine {

// Why the session is not tracking.
enum class NotTrackingReason {
    None,
    Initializing,
    Relocalizing,
    InsufficientLight,
    InsufficientFeatures,
    ExcessiveMotion,
    CameraUnavailable,
    Unsupported,
};

const char* ToText(NotTrackingReason r);

}  // namespace tommerly::engine
