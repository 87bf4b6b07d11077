#pragma once

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/support/app_harness.h"
#include "engine/script/basic_commands.h"
#include "engine/script/screen_commands.h"
#include "engine/script/script_runner.h"
#include "engine/ui/ui_probe.h"

namespace tommerly::testing {

// What a whole script run gave: the exit code the program would end with, and the failure sentence.
struct ScriptRun {
    int ExitCode = 0;
    std::string Failure;
};

// A screen tested by finger and eye: the real scene (`Boot`) or a canvas a test builds in `World`, on a
// headless-sized screen (780 × 1688 pixels). Every action is the script command of the same name
// (`engine::ScreenCommands`, over `engine::UiProbe`), run to its end while the harness steps frames of
// `FrameSeconds`: a tap presses in one frame and lifts in the next, `Expect` waits up to 120 frames and 10 s.
// A failed action is a failed assertion whose message names what was on screen:
//
//     ScreenHarness screen;
//     screen.Boot();
//     EXPECT_TRUE(screen.Tap("Godkjent"));
//     EXPECT_TRUE(screen.Expect("Godkjent lagret"));
//     EXPECT_EQ(screen.ColourOf("+0,5 mm"), palette::Ok);
class ScreenHarness : public AppHarness {
  public:
    ScreenHarness();

    float FrameSeconds = 1.0f / 60;
    void Step(int frames = 1);

    ::testing::AssertionResult Tap(std::string_view label);
    ::testing::AssertionResult TapPath(std::string_view path);
    ::testing::AssertionResult Type(std::string_view text);
    ::testing::AssertionResult Clear();
    ::testing::AssertionResult Back();
    ::testing::AssertionResult Expect(std::string_view text);
    ::testing::AssertionResult ExpectNot(std::string_view text);
    // Runs a script of screen commands and every script's (wait, sleep, log, quit) as the program would,
    // for at most `maxFrames` frames.
    ScriptRun RunScript(std::string_view text, int maxFrames = 20000);

    // What is on screen now.
    std::vector<engine::VisibleText> Texts() const;
    bool Shows(std::string_view part) const;
    // The colour of the first visible text containing `part`.
    std::optional<glm::vec4> ColourOf(std::string_view part) const;

  private:
    ::testing::AssertionResult Do(std::string verb, std::string_view text = {});

    engine::BasicCommands _basics;
    engine::ScreenCommands _screen;
    engine::ScriptRunner _runner;
};

}  // namespace tommerly::testing
