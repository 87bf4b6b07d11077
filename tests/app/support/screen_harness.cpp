/*
 * Turns each finger action into a script command and runs it at once, stepping frames until the
 * command has ended; a failure sentence becomes a failed assertion. Whole scripts go through the
 * same runner, and the queries build a new probe per call, so they show the world as it is now.
 */
#include "app/support/screen_harness.h"

#include "engine/scene/world.h"

namespace tommerly::testing {

ScreenHarness::ScreenHarness()
    : _basics(Platform.Log), _screen({*World, Platform, Data.Path() + "/screenshots", {}, {}}) {
    Platform.Screen.Width = 390 * 2;
    Platform.Screen.Height = 844 * 2;
    _runner.Add(_basics);
    _runner.Add(_screen);
}

// Unlike `Frames` in the base, this does not call `RunPending` after a frame.
void ScreenHarness::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        World->Step(FrameSeconds);
        Platform.Input.EndFrame();
    }
}

::testing::AssertionResult ScreenHarness::Do(std::string verb, std::string_view text) {
    const auto failure = _runner.RunNow(engine::ScriptLine::Of(std::move(verb), std::string(text)),
                                        FrameSeconds, [this] { Step(); });
    if (failure) return ::testing::AssertionFailure() << *failure;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScreenHarness::Tap(std::string_view label) {
    return Do("tap", label);
}

::testing::AssertionResult ScreenHarness::TapPath(std::string_view path) {
    return Do("tap", "path " + std::string(path));
}

::testing::AssertionResult ScreenHarness::Type(std::string_view text) {
    return Do("type", text);
}

::testing::AssertionResult ScreenHarness::Clear() {
    return Do("clear");
}

::testing::AssertionResult ScreenHarness::Back() {
    return Do("back");
}

::testing::AssertionResult ScreenHarness::Expect(std::string_view text) {
    return Do("expect", text);
}

::testing::AssertionResult ScreenHarness::ExpectNot(std::string_view text) {
    return Do("expect-not", text);
}

// A text that does not load returns exit code 2 before any frame has run. Otherwise commands act
// ahead of each frame, and the end is checked in between, so a finished script steps no further
// frame. RunEnded is called whether the script finished or the frames ran out, before the exit
// code is read.
ScriptRun ScreenHarness::RunScript(std::string_view text, int maxFrames) {
    if (auto error = _runner.Load(text)) return {2, *error};
    for (int i = 0; i < maxFrames; ++i) {
        _runner.BeforeFrame(FrameSeconds);
        if (_runner.Ended()) break;
        Step();
    }
    _runner.RunEnded();
    return {_runner.ExitCode(), _runner.Failure().value_or("")};
}

std::vector<engine::VisibleText> ScreenHarness::Texts() const {
    return engine::UiProbe(*World).Texts();
}

bool ScreenHarness::Shows(std::string_view part) const {
    return engine::UiProbe(*World).FindText(part) != nullptr;
}

std::optional<glm::vec4> ScreenHarness::ColourOf(std::string_view part) const {
    const engine::UiProbe probe(*World);
    // The text found belongs to the probe, so the colour is copied out while the probe is alive.
    if (const engine::VisibleText* t = probe.FindText(part)) return t->Color;
    return std::nullopt;
}

}  // namespace tommerly::testing
