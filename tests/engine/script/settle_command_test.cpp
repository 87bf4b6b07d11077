#include <gtest/gtest.h>

#include "engine/platform/platform.h"
#include "engine/scene/world.h"
#include "engine/script/basic_commands.h"
#include "engine/script/screen_commands.h"
#include "engine/script/script_runner.h"

namespace tommerly::engine {
namespace {

// A runner with every script's commands and the screen's, whose `settle` asks `settled`.
struct SettleScript {
    explicit SettleScript(std::function<bool()> settled)
        : Basics(platform.Log), Screen({world, platform, {}, {}, {}, std::move(settled)}) {
        platform.Log.SetPrinting(false);
        Runner.Add(Basics);
        Runner.Add(Screen);
    }
    Platform platform;
    World world{platform};
    BasicCommands Basics;
    ScreenCommands Screen;
    ScriptRunner Runner;
};

TEST(SettleCommand, IsRefusedWithWordsAfterItOrWithoutARunThatCanTell) {
    struct Case {
        const char* text;
        bool canTell;
        const char* error;
    } cases[] = {
        {"settle now", true, "line 1: settle takes nothing after it"},
        {"wait 1\nsettle", false, "line 2: settle needs a run that can tell when its work is done"},
    };
    for (const Case& c : cases) {
        SettleScript s(c.canTell ? std::function<bool()>([] { return true; }) : std::function<bool()>());
        EXPECT_EQ(s.Runner.Load(c.text).value_or("(read)"), c.error) << c.text;
    }
}

// The line goes on once the work is done, never before a frame has been drawn after it began (what the last
// frame showed for the first time has only begun then), and fails when the work never ends.
TEST(SettleCommand, WaitsForTheWorkToEndAndFailsWhenItNeverDoes) {
    struct Case {
        int doneFromFrame;  // the frame from which `settled` says yes; −1 never
        int wantFrames;     // frames stepped until the script ended
        bool wantFailure;
    } cases[] = {
        {0, 1, false},
        {7, 7, false},
        {-1, ScreenCommands::SettlePatienceFrames, true},
    };
    for (const Case& c : cases) {
        int frame = 0;
        SettleScript s([&] { return c.doneFromFrame >= 0 && frame >= c.doneFromFrame; });
        ASSERT_EQ(s.Runner.Load("settle\nlog settled"), std::nullopt);
        while (!s.Runner.Ended() && frame < 5000) {
            s.Runner.BeforeFrame(1.0 / 60);
            if (s.Runner.Ended()) break;
            ++frame;
        }
        EXPECT_EQ(frame, c.wantFrames) << "settled from frame " << c.doneFromFrame;
        EXPECT_EQ(s.Runner.Failure().has_value(), c.wantFailure) << "settled from frame " << c.doneFromFrame;
        if (c.wantFailure)
            EXPECT_NE(s.Runner.Failure()->find("not done within 1200 frames"), std::string::npos)
                << *s.Runner.Failure();
        else
            EXPECT_TRUE(s.Runner.Finished()) << "the line after settle ran";
    }
}

}  // namespace
}  // namespace tommerly::engine
