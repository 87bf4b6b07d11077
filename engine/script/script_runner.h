#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/script_commands.h"
#include "engine/script/script_line.h"

namespace tommerly::engine {

// Runs a text script before the frames of a run, one line after another: a line runs until it is done, then
// the next runs in the same frame, until one has to wait for frames to pass. A line that fails ends the run;
// the failure names the line. The commands come from the families added; the runner itself knows none.
class ScriptRunner {
  public:
    // The exit code of a run whose script failed (a command failed, or the run ended before the script did).
    static constexpr int FailedExitCode = 3;

    // Adds a family of commands; it is not owned and must outlive the runner.
    void Add(ScriptCommands& family) { _families.push_back(&family); }

    // Reads a script, checking every line; the error ("line N: why") is absent when it can run. Replaces
    // the script held before.
    std::optional<std::string> Load(std::string_view text);
    std::optional<std::string> LoadFile(const std::string& path);
    bool HasScript() const { return !_lines.empty(); }

    // Runs what is due before a frame of `dt` seconds.
    void BeforeFrame(double dt);
    // Runs one line on its own until it is done, stepping a frame of `dt` seconds through `step` whenever it
    // waits; the failure, if any. For tests that drive a screen one command at a time.
    template <class StepFrame>
    std::optional<std::string> RunNow(const ScriptLine& line, double dt, StepFrame&& step);

    bool Finished() const { return _next >= _lines.size(); }
    bool QuitRequested() const { return _quit; }
    const std::optional<std::string>& Failure() const { return _failure; }
    // Nothing more will run: finished, quit or failed.
    bool Ended() const { return Finished() || _quit || _failure.has_value(); }
    // The run is over (its frame limit, a closed window): a script that had not ended fails on the line it
    // was at, since what came after was never checked.
    void RunEnded();
    int ExitCode() const { return _failure ? FailedExitCode : 0; }

  private:
    ScriptCommands* FamilyOf(std::string_view verb) const;
    std::string Named(const ScriptLine& line, const std::string& why) const;

    std::vector<ScriptCommands*> _families;
    std::vector<ScriptLine> _lines;
    size_t _next = 0;
    ScriptTick _tick;
    bool _quit = false;
    std::optional<std::string> _failure;
};

template <class StepFrame>
std::optional<std::string> ScriptRunner::RunNow(const ScriptLine& line, double dt, StepFrame&& step) {
    ScriptCommands* family = FamilyOf(line.Verb);
    if (!family) return Named(line, "unknown command " + line.Verb);
    if (auto why = family->Check(line)) return Named(line, *why);
    for (ScriptTick tick;; ++tick.Frames, tick.Seconds += dt) {
        const ScriptStep s = family->Run(line, tick, dt);
        if (s.What == ScriptStep::Kind::Fail) return Named(line, s.Why);
        if (s.What != ScriptStep::Kind::Wait) return std::nullopt;
        step();
    }
}

}  // namespace tommerly::engine
