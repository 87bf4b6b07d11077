#pragma once

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace tommerly::engine {

class Platform;
class SimulatedArDevice;

// Drives the simulated device's holder (and keys) from a text script, for headless runs. One command a line;
// "#" starts a comment. Positions are site metres, or, after the word "model", metres in the axes of the
// first model standing on the site (as the app's model root has them once scaled). Commands:
//   wait N                  let N frames pass          sleep S          let S seconds pass
//   stand [model] X Y Z     stand there (feet on the ground)
//   walk [model] X Y Z [V]  walk there at V m/s and wait until arrived
//   face YAW PITCH          turn (degrees; yaw 0 faces +z, a positive pitch looks down)
//   look [model] X Y Z      look straight at a point    aim [model] X Y Z   aim at it as a person does
//   key NAME                tap a key (Space, Return, Escape, Backspace, Delete, Tab, W, A, …)
//   press NAME / release NAME
//   condition REASON        lose tracking for a reason (InsufficientLight, …); "condition None" restores it
//   until tracking | until plane   wait (at most 600 frames) until the session tracks / a plane is found
//   log TEXT                write an information line "[script] TEXT"
//   quit                    end the run
class DeviceScript {
  public:
    // False with "line N: reason" in `error` on a line it cannot read.
    bool Parse(const std::string& text, std::string& error);
    // Runs every command that is due, before the frame of length `dt` is stepped.
    void BeforeFrame(SimulatedArDevice& device, Platform& platform, double dt);
    bool Finished() const {
        return _next >= _commands.size() && _waitFrames <= 0 && _waitSeconds <= 0 && _until == Until::Nothing;
    }
    bool QuitRequested() const { return _quit; }

  private:
    struct Command {
        int Line = 0;
        std::string Verb;
        std::vector<std::string> Words;
        bool Model = false;
        glm::vec3 Point{0};
        std::vector<float> Numbers;
    };
    bool Blocked(SimulatedArDevice& device, double dt);

    std::vector<Command> _commands;
    size_t _next = 0;
    int _waitFrames = 0;
    double _waitSeconds = 0;
    enum class Until { Nothing, Arrived, Tracking, Plane } _until = Until::Nothing;
    int _untilFrames = 0;
    bool _quit = false;
};

}  // namespace tommerly::engine
