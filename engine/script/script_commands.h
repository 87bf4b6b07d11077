#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/script/script_line.h"

namespace tommerly::engine {

// How long the line being run has been running: the frames already stepped since it began, and their
// seconds.
struct ScriptTick {
    int Frames = 0;
    double Seconds = 0;
};

// What running a line before a frame gave.
struct ScriptStep {
    enum class Kind {
        Done,  // go on with the next line, in the same frame
        Wait,  // step the frame and run this line again before the next one
        Quit,  // end the run
        Fail   // end the run with `Why`
    };
    Kind What = Kind::Done;
    std::string Why;

    static ScriptStep Done() { return {Kind::Done, {}}; }
    static ScriptStep Wait() { return {Kind::Wait, {}}; }
    static ScriptStep Quit() { return {Kind::Quit, {}}; }
    static ScriptStep Fail(std::string why) { return {Kind::Fail, std::move(why)}; }
};

// One family of script commands (the simulated person's, the finger's and eyes', …). A runner asks each
// family it holds whether it knows a verb; the family checks its lines when the script is read and runs them
// before frames. A family keeps what it needs between the frames of the line it is running: one line runs at
// a time, and a fresh line starts at `ScriptTick::Frames` 0.
class ScriptCommands {
  public:
    virtual ~ScriptCommands() = default;
    virtual bool Knows(std::string_view verb) const = 0;
    // Why the line cannot run as written; absent when it can.
    virtual std::optional<std::string> Check(const ScriptLine& line) const = 0;
    // Runs the line (or goes on with it) before a frame of `dt` seconds is stepped.
    virtual ScriptStep Run(const ScriptLine& line, const ScriptTick& tick, double dt) = 0;
};

}  // namespace tommerly::engine
