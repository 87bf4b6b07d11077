/*
 * Answers input paths by exact match from the device's own camera calls, and gives nothing until
 * an input manager has registered the device.
 */
#include "engine/ar/ar_device.h"

namespace tommerly::engine {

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
    // One flag is enough to count as tracked: with only the rotation valid this gives 1, so
    // trackingState must tell which part to use.
    if (path == "<XRHMD>/isTracked") return CameraTrackingState() == TrackingNone ? 0 : 1;
    return std::nullopt;
}

}  // namespace tommerly::engine
