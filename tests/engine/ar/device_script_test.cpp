/*
 * Tests a script class that parses its text and carries it out by itself, without a runner or
 * command sets. Parse reports success and fills in the error otherwise. BeforeFrame is handed the
 * device, the platform and the frame time on each call, ahead of the world's step, until the
 * script asks to quit.
 */
#include "engine/ar/device_script.h"

#include <gtest/gtest.h>

#include "ar_rig.h"
#include "engine/input/input.h"

namespace tommerly::engine {
namespace {

TEST(DeviceScript, RefusesBadLinesWithTheirNumber) {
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
    };
    for (const Case& c : cases) {
        DeviceScript s;
        std::string error;
        EXPECT_FALSE(s.Parse(c.text, error)) << c.text;
        // The message carries the line number, with comment lines counted as well.
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(DeviceScript, WalksTheHolderTapsKeysAndWaitsForTracking) {
    testing::ArRig rig;
    DeviceScript s;
    std::string error;
    ASSERT_TRUE(s.Parse(R"(stand 0 0 0   # start
face 0 50
until tracking
until plane
walk 0 0 2.6 2.6
key Space
log arrived
wait 2
quit
look 0 0 0
)",
                        error))
        << error;
    bool tapped = false;
    int frames = 0;
    // Stops at the quit line or after ten seconds of frames, whichever comes first; the check
    // below tells the two apart.
    while (!s.QuitRequested() && frames < 600) {
        s.BeforeFrame(rig.Device, rig.Platform, 1.0 / 60);
        // The tap has to be seen before Step closes the input frame.
        tapped = tapped || rig.Platform.Input.GetKeyDown(Key::Space);
        rig.Step();
        ++frames;
    }
    EXPECT_TRUE(s.QuitRequested());
    EXPECT_TRUE(tapped);
    EXPECT_EQ(rig.Device.State(), ArSessionState::SessionTracking);
    EXPECT_FALSE(rig.Device.Planes().empty());
    EXPECT_NEAR(rig.Device.Holder().Feet().z, 2.6f, 1e-5f);
    EXPECT_FLOAT_EQ(rig.Device.Holder().PitchDeg(), 50);  // the line after quit never ran
}

}  // namespace
}  // namespace tommerly::engine
