#pragma once

#include <glm/glm.hpp>

#include "engine/script/script_commands.h"

namespace tommerly::engine {

class Platform;
class SimulatedArDevice;

// The simulated person's script commands: they move the device's holder and press keys. Positions are site
// metres, or, after the word "model", metres in the axes of the first model standing on the site (as the
// app's model root has them once scaled).
//   stand [model] X Y Z     stand there (feet on the ground)
//   walk [model] X Y Z [V]  walk there at V m/s and wait until arrived
//   face YAW PITCH          turn (degrees; yaw 0 faces +z, a positive pitch looks down)
//   look [model] X Y Z      look straight at a point    aim [model] X Y Z   aim at it as a person does
//   key NAME                tap a key (Space, Return, Escape, Backspace, Delete, Tab, W, A, …)
//   press NAME / release NAME
//   condition REASON        lose tracking for a reason (InsufficientLight, …); "condition None" restores it
//   until tracking | until plane   wait (at most 600 frames) until the session tracks / a plane is found
class DeviceCommands : public ScriptCommands {
  public:
    DeviceCommands(SimulatedArDevice& device, Platform& platform) : _device(device), _platform(platform) {}

    bool Knows(std::string_view verb) const override;
    std::optional<std::string> Check(const ScriptLine& line) const override;
    ScriptStep Run(const ScriptLine& line, const ScriptTick& tick, double dt) override;

  private:
    glm::vec3 PointOf(const ScriptLine& line) const;

    SimulatedArDevice& _device;
    Platform& _platform;
};

}  // namespace tommerly::engine
