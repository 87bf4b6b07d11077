/*
 * Runs text scripts that steer the simulated person, through the general script runner with two
 * sets of commands. Loading either takes the whole text or gives back an error with its line
 * number and leaves no script behind. After that BeforeFrame must be called ahead of each step,
 * since it carries out the commands that are due and decides whether the script waits, goes on or
 * ends.
 */
#include "engine/ar/device_commands.h"

#include <gtest/gtest.h>

#include "ar_rig.h"
#include "engine/input/input.h"
#include "engine/script/basic_commands.h"
#include "engine/script/script_runner.h"

namespace tommerly::engine {
namespace {

// A runner with the commands of every script and the simulated person's.
struct PersonScript {
    explicit PersonScript(testing::ArRig& rig) : Basics(rig.Platform.Log), Person(rig.Device, rig.Platform) {
        Runner.Add(Basics);
        Runner.Add(Person);
    }
    BasicCommands Basics;
    DeviceCommands Person;
    // Declared last, so the runner is destroyed before the two command sets added to it.
    ScriptRunner Runner;
};

TEST(DeviceCommands, RefusesBadLinesWithTheirNumber) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"wait 3\nfly 1 2 3\n", "line 2: unknown command fly"},
        {"# look\nlook 1 2\n", "line 2: look needs three numbers"},
        {"key Banana", "line 1: unknown key"},
        {"walk model 1 0 2 -1", "line 1: walk speed must be a positive number"},
        {"condition Sleepy", "line 1: unknown reason"},
        {"until dawn", "line 1: until tracking or until plane"},
        {"wait soon", "line 1: not a number: soon"},
        {"face 10", "line 1: face needs 2 number(s)"},
    };
    testing::ArRig rig;
    for (const Case& c : cases) {
        PersonScript s(rig);
        EXPECT_EQ(s.Runner.Load(c.text).value_or("(read)"), c.error) << c.text;
        EXPECT_FALSE(s.Runner.HasScript()) << c.text;
    }
}

TEST(DeviceCommands, WalkTheHolderTapKeysAndWaitForTracking) {
    testing::ArRig rig;
    PersonScript s(rig);
    ASSERT_EQ(s.Runner.Load(R"(stand 0 0 0   # start
face 0 50
until tracking
until plane
walk 0 0 2.6 2.6
key Space
log arrived
wait 2
quit
look 0 0 0
)"),
              std::nullopt);
    bool tapped = false;
    int frames = 0;
    // The walk covers 2.6 m at 2.6 m/s, about 60 frames. The limit of 600 keeps a script that
    // never gets its tracking or plane from hanging the test.
    while (!s.Runner.Ended() && frames < 600) {
        s.Runner.BeforeFrame(1.0 / 60);
        // Read between BeforeFrame, which taps the key, and Step, which closes the input frame.
        tapped = tapped || rig.Platform.Input.GetKeyDown(Key::Space);
        rig.Step();
        ++frames;
    }
    // A script can end in more than one way, so the request to quit and the absence of a failure
    // are checked separately.
    EXPECT_TRUE(s.Runner.QuitRequested());
    EXPECT_FALSE(s.Runner.Failure().has_value());
    EXPECT_TRUE(tapped);
    EXPECT_EQ(rig.Device.State(), ArSessionState::SessionTracking);
    EXPECT_FALSE(rig.Device.Planes().empty());
    EXPECT_NEAR(rig.Device.Holder().Feet().z, 2.6f, 1e-5f);
    EXPECT_FLOAT_EQ(rig.Device.Holder().PitchDeg(), 50);  // the line after quit never ran
}

// BeforeFrame runs once more than the world is stepped, and its last call finds the script ended.
// In the last case 2 frames, then 0.05 s × 60 = 3, then 1 make 6; a wait of 0 ends in the first
// call.
TEST(DeviceCommands, WaitAndSleepLetTheirFramesPass) {
    testing::ArRig rig;
    struct Case {
        const char* script;
        int frames;  // stepped before the script has nothing more to do
    } cases[] = {{"wait 0", 0}, {"wait 3", 3}, {"sleep 0.5", 30}, {"wait 2\nsleep 0.05\nwait 1", 6}};
    for (const Case& c : cases) {
        PersonScript s(rig);
        ASSERT_EQ(s.Runner.Load(c.script), std::nullopt) << c.script;
        int frames = 0;
        for (s.Runner.BeforeFrame(1.0 / 60); !s.Runner.Ended() && frames < 100;
             s.Runner.BeforeFrame(1.0 / 60)) {
            rig.Step();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.script;
    }
}

}  // namespace
}  // namespace tommerly::engine
