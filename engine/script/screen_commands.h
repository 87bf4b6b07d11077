#pragma once

#include <glm/glm.hpp>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/script/script_commands.h"

namespace tommerly::engine {

class InputField;
class Platform;
class World;

// The script commands of a finger and a pair of eyes on the screen, over `UiProbe`:
//   tap LABEL        press and release the visible, interactable button or row that reads LABEL (waiting up
//                    to 120 frames and 10 s for one); on an input field this gives it the focus
//   tap path A/B/C   the same on the object at that path (an object C under B under A, from any depth)
//   type TEXT        types TEXT into the focused input field, one character a frame, as keystrokes
//   clear            empties the focused input field with End and Backspace, as keystrokes would
//   expect TEXT      waits up to 120 frames and 10 s for a visible text that contains TEXT
//   expect-not TEXT  waits up to 120 frames and 10 s until no visible text contains TEXT
//   shot NAME        writes NAME.png into the screenshot folder, of the next frame drawn
//   back             the back key (Escape)
//   scroll N         turns the mouse wheel N notches over the middle of the screen: positive N further down
//                    the page, negative back up (what lies below the fold comes into view)
//   settle           waits (up to 1200 frames) until the work a load leaves for later frames is done: the
//                    model read and every drawing on the GPU in its final order (a run measured to its end)
// A command takes the frames a finger takes: a tap presses in one frame and lifts in the next, and the next
// command runs once the frame that lifted it has run. What fails names what was on screen.
class ScreenCommands : public ScriptCommands {
  public:
    // How long `tap`, `expect` and `expect-not` wait for the screen: both so many frames and so many seconds
    // of the run, since work beside the frames (a download, a load on workers) takes its time whatever the
    // frame rate.
    static constexpr int PatienceFrames = 120;
    static constexpr double PatienceSeconds = 10;
    static bool OutOfPatience(const ScriptTick& tick) {
        return tick.Frames >= PatienceFrames && tick.Seconds >= PatienceSeconds;
    }
    static std::string Waited();  // " 120 frames and 10 s"
    // How long `settle` waits: the large model's work after its upload runs for a few hundred frames.
    static constexpr int SettlePatienceFrames = 1200;
    // The finger id a tap presses with.
    static constexpr int FingerId = 0;

    struct Deps {
        engine::World& World;
        engine::Platform& Platform;
        // Where `shot` writes; empty: a script with `shot` cannot run.
        std::string ScreenshotDir;
        // Whether frames are drawn in pixels (and so can be written); absent: they are not.
        std::function<bool()> DrawsPixels;
        // Writes the next frame drawn to a PNG file.
        std::function<void(const std::string& path)> CaptureNextFrame;
        // Whether the work a load leaves for later frames is done; absent: `settle` cannot run.
        std::function<bool()> Settled = {};
    };
    explicit ScreenCommands(Deps deps) : _deps(std::move(deps)) {}

    bool Knows(std::string_view verb) const override;
    std::optional<std::string> Check(const ScriptLine& line) const override;
    ScriptStep Run(const ScriptLine& line, const ScriptTick& tick, double dt) override;

  private:
    ScriptStep Tap(const ScriptLine& line, const ScriptTick& tick);
    ScriptStep Type(const ScriptLine& line, const ScriptTick& tick);
    ScriptStep Clear(const ScriptTick& tick);
    ScriptStep Expect(const ScriptLine& line, const ScriptTick& tick, bool shown);
    ScriptStep Shot(const ScriptLine& line, const ScriptTick& tick);
    ScriptStep Scroll(const ScriptLine& line, const ScriptTick& tick);
    ScriptStep Settle(const ScriptTick& tick);
    void Finger(TouchPhase phase, glm::vec2 at);
    InputField* FocusedField() const;

    Deps _deps;
    enum class Phase { Looking, Pressed, Lifted } _phase = Phase::Looking;
    glm::vec2 _at{0};
    std::vector<std::string> _characters;
    size_t _typed = 0;
    size_t _backspaces = 0;
    std::string _shotPath;
};

}  // namespace tommerly::engine
