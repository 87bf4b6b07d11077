/*
 * Follows the AR session through its life cycle: the availability check, installation, start-up,
 * tracking, and the ways tracking is lost and regained. The tests change the simulated device or
 * its holder, step some frames and read State and Reason back from the session component. Step
 * counts are time, at 60 to the second, so 30 steps give the device half a second to recover.
 * Changes to the device are read after a step, while disabling or resetting the session is
 * expected to show at once.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ar_rig.h"
#include "engine/input/input.h"

namespace tommerly::engine {
namespace {

using S = ArSessionState;
using R = NotTrackingReason;

// The distinct states the session passes through within `frames` frames.
std::vector<S> StatesOver(testing::ArRig& rig, int frames) {
    // Starts with the state before the first step and looks once per frame. A state entered and
    // left within one frame goes unseen, and one that comes back later is listed again.
    std::vector<S> seen{rig.Session->State()};
    for (int i = 0; i < frames; ++i) {
        rig.Step();
        if (rig.Session->State() != seen.back()) seen.push_back(rig.Session->State());
    }
    return seen;
}

// Each route gets 240 frames, four seconds. Two kinds of route end early: a needed install that is
// not carried out stays at NeedsInstall, and an unsupported device never gets to Ready.
TEST(ArSession, GoesFromTheAvailabilityCheckToTracking) {
    struct Case {
        SimulatedArDevice::Support support;
        bool install;
        std::vector<S> expected;
    } cases[] = {
        {SimulatedArDevice::Support::Supported,
         true,
         {S::None, S::CheckingAvailability, S::Ready, S::SessionInitializing, S::SessionTracking}},
        {SimulatedArDevice::Support::NeedsInstall,
         true,
         {S::None, S::CheckingAvailability, S::NeedsInstall, S::Installing, S::Ready, S::SessionInitializing,
          S::SessionTracking}},
        {SimulatedArDevice::Support::NeedsInstall,
         false,
         {S::None, S::CheckingAvailability, S::NeedsInstall}},
        {SimulatedArDevice::Support::Unsupported, true, {S::None, S::CheckingAvailability, S::Unsupported}},
    };
    for (const Case& c : cases) {
        testing::ArRig rig;
        rig.Device.Availability = c.support;
        rig.Device.InstallWhenNeeded = c.install;
        // The session was enabled while the rig was built; the device has not moved on yet.
        EXPECT_EQ(StatesOver(rig, 240), c.expected)
            << static_cast<int>(c.support) << " install " << c.install;
    }
    testing::ArRig rig;
    rig.Device.Availability = SimulatedArDevice::Support::Unsupported;
    rig.Step(30);
    EXPECT_EQ(rig.Session->Reason(), R::Unsupported);
}

// Uses a bare platform, since the rig would set Platform.Ar. No frame is stepped, so enabling and
// disabling must change the state by themselves.
TEST(ArSession, WithoutAnArFrameworkTheEnabledSessionIsUnsupported) {
    Platform platform;
    World world(platform);
    auto* session = world.CreateObject("AR Session")->AddComponent<ArSession>();
    EXPECT_EQ(session->State(), S::Unsupported);
    EXPECT_EQ(session->Reason(), R::Unsupported);
    session->SetEnabled(false);
    EXPECT_EQ(session->State(), S::None);
}

TEST(ArSession, EveryReasonLosesTrackingAndTheSessionRelocalisesAfterwards) {
    for (R reason : {R::InsufficientLight, R::InsufficientFeatures, R::ExcessiveMotion, R::CameraUnavailable,
                     R::Relocalizing, R::Initializing}) {
        testing::ArRig rig;
        ASSERT_TRUE(rig.UntilTracking());
        rig.Device.SetCondition(reason);
        // One step is enough for the loss to show. It takes the session back to
        // SessionInitializing, not to the availability check.
        rig.Step();
        EXPECT_EQ(rig.Session->State(), S::SessionInitializing) << ToText(reason);
        EXPECT_EQ(rig.Session->Reason(), reason) << ToText(reason);
        EXPECT_EQ(rig.Device.CameraTrackingState(), TrackingNone) << ToText(reason);
        rig.Device.SetCondition(R::None);
        rig.Step();
        // The reason in the first frame after the condition clears is left open for Initializing;
        // after the other conditions it must be Relocalizing.
        if (reason != R::Initializing) {
            EXPECT_EQ(rig.Session->Reason(), R::Relocalizing) << ToText(reason);
        }
        rig.Step(30);
        EXPECT_EQ(rig.Session->State(), S::SessionTracking) << ToText(reason);
        EXPECT_EQ(rig.Session->Reason(), R::None) << ToText(reason);
    }
}

TEST(ArSession, TestsCanHoldAnyStateAndTheMachineGoesOnFromThere) {
    testing::ArRig rig;
    ASSERT_TRUE(rig.UntilTracking());
    for (S s : {S::None, S::Unsupported, S::CheckingAvailability, S::NeedsInstall, S::Installing, S::Ready,
                S::SessionInitializing, S::SessionTracking}) {
        // A held state must outlast ten steps. SessionInitializing is held together with a reason,
        // the other states without one.
        rig.Device.HoldState(s, s == S::SessionInitializing ? R::Relocalizing : R::None);
        rig.Step(10);
        EXPECT_EQ(rig.Session->State(), s) << ToText(s);
    }
    // Once released, the machine goes on from the held Ready and not from the tracking it had
    // before: one step leads to SessionInitializing.
    rig.Device.HoldState(S::Ready);
    rig.Step();
    rig.Device.ReleaseState();
    rig.Step();
    EXPECT_EQ(rig.Session->State(), S::SessionInitializing);
    EXPECT_EQ(rig.Session->Reason(), R::Initializing);
}

TEST(ArSession, FastMotionAndABlankViewLoseTrackingByThemselves) {
    testing::ArRig rig;
    ASSERT_TRUE(rig.UntilTracking());
    // A sweep with the phone at 7 rad/s, then a run at 5 m/s.
    rig.Device.Keys = &rig.Platform.Input;
    // 400 degrees per second is 6.98 rad/s, or about 6.7 degrees in each frame while E is down.
    rig.Device.Holder().TurnSpeedDegPerS = 400;
    rig.Platform.Input.PressKey(Key::E);
    rig.Step(2);
    EXPECT_EQ(rig.Session->Reason(), R::ExcessiveMotion);
    rig.Platform.Input.ReleaseKey(Key::E);
    rig.Step(60);
    EXPECT_EQ(rig.Session->State(), S::SessionTracking);
    rig.Device.Holder().WalkTo({0, 0, 30}, 5.0f);
    rig.Step(2);
    EXPECT_EQ(rig.Session->Reason(), R::ExcessiveMotion);
    // Standing at the spot just reached ends the walk, which would otherwise go on towards z = 30.
    rig.Device.Holder().StandAt(rig.Device.Holder().Feet());
    rig.Step(60);
    EXPECT_EQ(rig.Session->State(), S::SessionTracking);

    rig.Device.Holder().Face(0, -80);  // at the empty sky
    rig.Step(40);
    EXPECT_EQ(rig.Session->Reason(), R::InsufficientFeatures);
    // Pitch counts downwards, so −80 looked up and 40 brings the ground back into view.
    rig.Device.Holder().Face(0, 40);
    rig.Step(60);
    EXPECT_EQ(rig.Session->State(), S::SessionTracking);
}

TEST(ArSession, PausingStopsTheCameraAndResettingForgetsTrackables) {
    testing::ArRig rig;
    // Looking down keeps the ground in view, so that there are planes to find before the pause.
    rig.Device.Holder().Face(0, 60);
    ASSERT_TRUE(rig.UntilTracking());
    rig.Step(60);
    ASSERT_FALSE(rig.Device.Planes().empty());
    rig.Session->SetEnabled(false);
    EXPECT_EQ(rig.Session->State(), S::Ready);
    const auto frame = rig.Device.LatestFrame();
    // A running camera would deliver about five pictures in ten steps, so an unchanged number
    // shows that it stands still.
    rig.Step(10);
    EXPECT_EQ(rig.Device.LatestFrame()->Number, frame->Number);
    rig.Session->SetEnabled(true);
    ASSERT_TRUE(rig.UntilTracking());
    rig.Session->Reset();
    // No step lies between: Reset itself must have emptied the planes and points.
    EXPECT_TRUE(rig.Device.Planes().empty());
    EXPECT_EQ(rig.Device.FeaturePointCount(), 0u);
    EXPECT_EQ(rig.Session->Reason(), R::Initializing);
}

}  // namespace
}  // namespace tommerly::engine
