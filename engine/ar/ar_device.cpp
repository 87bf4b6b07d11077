#include "engine/ar/ar_device.h"

#include <fmt/format.h>

namespace tommerly::engine {

std::string TrackableId::Text() const {
    return fmt::format("{:016x}", Value);
}

const char* ToText(ArSessionState s) {
    switch (s) {
        case ArSessionState::None:
            return "None";
        case ArSessionState::Unsupported:
            return "Unsupported";
        case ArSessionState::CheckingAvailability:
            return "CheckingAvailability";
        case ArSessionState::NeedsInstall:
            return "NeedsInstall";
        case ArSessionState::Installing:
            return "Installing";
        case ArSessionState::Ready:
            return "Ready";
        case ArSessionState::SessionInitializing:
            return "SessionInitializing";
        case ArSessionState::SessionTracking:
            return "SessionTracking";
    }
    return "?";
}

const char* ToText(NotTrackingReason r) {
    switch (r) {
        case NotTrackingReason::None:
            return "None";
        case NotTrackingReason::Initializing:
            return "Initializing";
        case NotTrackingReason::Relocalizing:
            return "Relocalizing";
        case NotTrackingReason::InsufficientLight:
            return "InsufficientLight";
        case NotTrackingReason::InsufficientFeatures:
            return "InsufficientFeatures";
        case NotTrackingReason::ExcessiveMotion:
            return "ExcessiveMotion";
        case NotTrackingReason::CameraUnavailable:
            return "CameraUnavailable";
        case NotTrackingReason::Unsupported:
            return "Unsupported";
    }
    return "?";
}

std::optional<glm::vec3> ArDevice::ReadVector3(std::string_view path) const {
    if (!_inputRegistered) return std::nullopt;
    if (path == "<XRHMD>/centerEyePosition") return CameraPose().Position;
    return std::nullopt;
}

std::optional<glm::quat> ArDevice::ReadQuaternion(std::string_view path) const {
    if (!_inputRegistered) return std::nullopt;
    if (path == "<XRHMD>/centerEyeRotation") return CameraPose().Rotation;
    return std::nullopt;
}

std::optional<int> ArDevice::ReadInteger(std::string_view path) const {
    if (!_inputRegistered) return std::nullopt;
    if (path == "<XRHMD>/trackingState") return CameraTrackingState();
    if (path == "<XRHMD>/isTracked") return CameraTrackingState() == TrackingNone ? 0 : 1;
    return std::nullopt;
}

}  // namespace tommerly::engine
