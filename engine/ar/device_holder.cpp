/*
 * Keeps where a simulated person stands and looks, and turns that into the camera pose of the
 * device. Both aiming calls and the turn keys go through Face, so wrapping and clamping of the
 * angles happen in one place. Movement comes either from a stored target that Advance approaches
 * step by step, or from keys read by Drive. StandAt and Drive's own movement drop the target, so
 * the two never pull against each other.
 */
#include "engine/ar/device_holder.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"

namespace tommerly::engine {

Pose DeviceHolder::DevicePose() const {
    // Pitch is applied first, about x, and yaw second, about the vertical, so the view never
    // rolls.
    const glm::quat rot = glm::angleAxis(glm::radians(_yaw), glm::vec3(0, 1, 0)) *
                          glm::angleAxis(glm::radians(_pitch), glm::vec3(1, 0, 0));
    return {_feet + glm::vec3(0, EyeHeightM, 0), rot};
}

void DeviceHolder::StandAt(glm::vec3 feet) {
    _feet = {feet.x, 0, feet.z};
    _target.reset();
}

void DeviceHolder::Face(float yawDeg, float pitchDeg) {
    _yaw = std::fmod(yawDeg, 360.0f);
    _pitch = std::clamp(pitchDeg, -89.0f, 89.0f);
}

void DeviceHolder::LookAt(glm::vec3 sitePoint) {
    const glm::vec3 d = sitePoint - DevicePose().Position;
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    // A point at the eye gives no direction, so the facing stays as it was.
    if (flat < 1e-6f && std::abs(d.y) < 1e-6f) return;
    Face(glm::degrees(std::atan2(d.x, d.z)), glm::degrees(std::atan2(-d.y, flat)));
}

void DeviceHolder::AimAt(glm::vec3 sitePoint, std::mt19937_64& rng) {
    LookAt(sitePoint);
    std::normal_distribution<float> off(0, AimSigmaDeg);
    const float dy = off(rng), dp = off(rng);
    Face(_yaw + dy, _pitch + dp);
}

void DeviceHolder::WalkTo(glm::vec3 feet, std::optional<float> speedMps) {
    _target = glm::vec3(feet.x, 0, feet.z);
    _speed = speedMps.value_or(WalkSpeedMps);
}

void DeviceHolder::Advance(float dt) {
    if (!_target) return;
    const glm::vec3 to = *_target - _feet;
    const float left = glm::length(to);
    const float step = _speed * dt;
    // Snapping here prevents overshoot and also keeps the division below away from zero.
    if (left <= step || left < 1e-6f) {
        _feet = *_target;
        _target.reset();
    } else {
        _feet += to / left * step;
    }
}

void DeviceHolder::Drive(const Input& in, float dt) {
    const float fast = in.GetKey(Key::Shift) ? 2.0f : 1.0f;
    const float yawRad = glm::radians(_yaw);
    const glm::vec3 forward(std::sin(yawRad), 0, std::cos(yawRad));
    const glm::vec3 right(forward.z, 0, -forward.x);
    glm::vec3 move(0);
    if (in.GetKey(Key::W)) move += forward;
    if (in.GetKey(Key::S)) move -= forward;
    if (in.GetKey(Key::D)) move += right;
    if (in.GetKey(Key::A)) move -= right;
    // Opposite keys cancel to zero, which leaves a scripted walk running.
    if (glm::length(move) > 1e-6f) {
        _target.reset();
        _feet += glm::normalize(move) * WalkSpeedMps * fast * dt;
    }
    float turn = 0, look = 0;
    if (in.GetKey(Key::E) || in.GetKey(Key::Right)) turn += 1;
    if (in.GetKey(Key::Q) || in.GetKey(Key::Left)) turn -= 1;
    if (in.GetKey(Key::Down)) look += 1;
    if (in.GetKey(Key::Up)) look -= 1;
    if (turn != 0 || look != 0)
        Face(_yaw + turn * TurnSpeedDegPerS * dt, _pitch + look * LookSpeedDegPerS * dt);
}

}  // namespace tommerly::engine
