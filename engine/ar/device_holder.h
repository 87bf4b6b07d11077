#pragma once

#include <glm/glm.hpp>

#include <optional>
#include <random>

#include "engine/ar/pose.h"

namespace tommerly::engine {

class Input;

// The person holding the simulated device: where they stand on the site, which way they face and how they
// tilt the phone. Moved by keys in the window, by a script in headless runs, or directly by tests. Angles in
// degrees: yaw 0 faces +z and 90 faces +x; a positive pitch tilts the view down.
class DeviceHolder {
  public:
    float EyeHeightM = 1.45f;  // the phone in front of the face
    float WalkSpeedMps = 1.3f;
    float TurnSpeedDegPerS = 90;
    float LookSpeedDegPerS = 60;
    // How far off a person holds the middle of the screen when aiming at a point, one standard deviation
    // per axis.
    float AimSigmaDeg = 0.3f;

    glm::vec3 Feet() const { return _feet; }
    float YawDeg() const { return _yaw; }
    float PitchDeg() const { return _pitch; }
    // The phone's camera pose in the site frame.
    Pose DevicePose() const;

    void StandAt(glm::vec3 feet);
    void Face(float yawDeg, float pitchDeg);
    // Turns to look straight at `sitePoint`.
    void LookAt(glm::vec3 sitePoint);
    // Turns to look at `sitePoint` as a person would: off by the aiming error.
    void AimAt(glm::vec3 sitePoint, std::mt19937_64& rng);
    // Walks (over later frames) to `feet` at `speedMps`, or the walking speed when not given.
    void WalkTo(glm::vec3 feet, std::optional<float> speedMps = std::nullopt);
    bool Walking() const { return _target.has_value(); }

    // Keys: W/S forward and back, A/D sideways, Q/E and Left/Right turn, Up/Down look up and down, Shift
    // walks twice as fast.
    void Drive(const Input& input, float dt);
    // Moves a scripted walk on.
    void Advance(float dt);

  private:
    glm::vec3 _feet{0};
    float _yaw = 0;
    float _pitch = 0;
    std::optional<glm::vec3> _target;
    float _speed = 1.3f;
};

}  // namespace tommerly::engine
