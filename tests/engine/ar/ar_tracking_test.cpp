/*
 * Checks the way from the simulated device to the scene's camera: picture delivery, the pose the
 * driver applies, the origin above it and the background behind it. The tests place or move the
 * holder, step the rig and compare the camera's transform with the pose the device truly has.
 * Pictures come at half the step rate, which is why changes are often given two steps to arrive.
 * With the rig's perfect sensors the two poses agree to rounding; one test turns the sensor errors
 * on to see them differ.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ar_rig.h"

namespace tommerly::engine {
namespace {

TEST(ArCameraFrames, ArriveAtTheCameraRateWithRisingNanosecondTimestamps) {
    testing::ArRig rig;
    rig.Device.VerticalFovDeg = 55;
    std::vector<ArCameraFrame> frames;
    rig.Frames->FrameReceived.Add([&](const ArCameraFrame& f) { frames.push_back(f); });
    ASSERT_TRUE(rig.UntilTracking());
    // Drops the pictures from start-up, so that the count below covers exactly one second.
    frames.clear();
    rig.Step(60);  // one second of 60 Hz frames sees 30 pictures
    ASSERT_GE(frames.size(), 29u);
    ASSERT_LE(frames.size(), 31u);
    // Numbers must have no gaps. Timestamps may be off by one 60 Hz frame, so pictures lie between
    // 16.7 and 50 ms apart.
    for (size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].Number, frames[i - 1].Number + 1);
        EXPECT_NEAR(static_cast<double>(frames[i].TimestampNs - frames[i - 1].TimestampNs), 1e9 / 30,
                    1e9 / 60);
    }
    EXPECT_FLOAT_EQ(rig.Camera->FieldOfView, 55);
    // A lost camera delivers nothing.
    rig.Device.SetCondition(NotTrackingReason::CameraUnavailable);
    // Lets the loss take effect before counting starts, so a picture from around the change does
    // not spoil the empty list.
    rig.Step(2);
    frames.clear();
    rig.Step(30);
    EXPECT_TRUE(frames.empty());
    EXPECT_FALSE(rig.Frames->PermissionGranted());
}

TEST(TrackedPoseDriver, PutsTheCameraWhereTheDeviceIsAndHoldsItWhileTrackingIsLost) {
    testing::ArRig rig;
    rig.Device.Holder().StandAt({2, 0, -3});
    rig.Device.Holder().Face(30, 20);
    ASSERT_TRUE(rig.UntilTracking());
    const Pose truth = rig.Device.TrueCameraPose();
    EXPECT_NEAR(glm::length(rig.Camera->GetTransform().Position() - truth.Position), 0, 1e-5f);
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or −1.
    EXPECT_NEAR(std::abs(glm::dot(rig.Camera->GetTransform().Rotation(), truth.Rotation)), 1, 1e-6f);

    rig.Device.SetCondition(NotTrackingReason::ExcessiveMotion);
    // Tracking has to be lost before the holder moves, or the camera would follow him to the new
    // place.
    rig.Step();
    rig.Device.Holder().StandAt({10, 0, 10});
    rig.Step(10);
    EXPECT_NEAR(glm::length(rig.Camera->GetTransform().Position() - truth.Position), 0, 1e-5f);

    rig.Device.SetCondition(NotTrackingReason::None);
    // The holder never went back, so on recovery the camera jumps to x = 10, where he has been
    // standing since the loss.
    ASSERT_TRUE(rig.UntilTracking());
    EXPECT_NEAR(rig.Camera->GetTransform().Position().x, 10, 1e-5f);

    // Without the input manager the device is no input device: the camera stays.
    rig.World->Find("AR Session")->GetComponent<ArInputManager>()->SetEnabled(false);
    rig.Device.Holder().StandAt({-4, 0, 0});
    rig.Step(10);
    EXPECT_NEAR(rig.Camera->GetTransform().Position().x, 10, 1e-5f);
}

TEST(TrackedPoseDriver, ReportedPoseCarriesJitterAndDriftThatGrowWithTheWalk) {
    testing::ArRig rig(11);
    // Replaces the perfect sensors of the rig with the default errors; the seed given to the rig
    // makes the run repeatable.
    rig.Device.Errors = SimulatedArDevice::SensorErrors();
    rig.Device.Holder().Face(0, 45);
    ASSERT_TRUE(rig.UntilTracking());
    const Pose start = rig.Device.SiteToSession();
    EXPECT_NEAR(glm::length(start.Position), 0, 1e-4f);  // no walk yet, no drift
    // Jitter: a still phone is reported a few millimetres off, never exactly in place twice.
    std::vector<glm::vec3> seen;
    // Two steps a round bring one new picture, and so a newly reported pose.
    for (int i = 0; i < 20; ++i) {
        rig.Step(2);
        seen.push_back(rig.Camera->GetTransform().Position());
        EXPECT_LT(glm::length(seen.back() - rig.Device.TrueCameraPose().Position), 0.02f);
    }
    EXPECT_NE(seen.front(), seen.back());
    // Drift: after a 60 m walk the tracking frame has moved away from the site by millimetres to centimetres.
    rig.Device.Holder().WalkTo({0, 0, 30});
    // 1500 frames are 25 seconds for each leg of 30 m, time enough at 1.2 m/s or faster.
    rig.Step(60 * 25);
    rig.Device.Holder().WalkTo({0, 0, 0});
    rig.Step(60 * 25);
    // Without drift the site's origin would map to zero, so the length of the mapped point is the
    // drift itself.
    const float drift = glm::length(rig.Device.SiteToSessionPoint({0, 0, 0}));
    EXPECT_GT(drift, 0.0005f);
    EXPECT_LT(drift, 0.10f);
}

TEST(XrOrigin, MovingTheOriginCarriesTheTrackedCameraAndTheCameraOffsetLiftsIt) {
    testing::ArRig rig;
    ASSERT_TRUE(rig.UntilTracking());
    rig.OriginObject->GetTransform().SetPosition({5, 0, 0});
    rig.Origin->CameraYOffset = 1;
    rig.Step(2);
    // The device knows nothing of the origin: its true pose stays put, and the camera stands 5 m
    // along x and 1 m up from it.
    const glm::vec3 truth = rig.Device.TrueCameraPose().Position;
    EXPECT_NEAR(glm::length(rig.Camera->GetTransform().Position() - (truth + glm::vec3(5, 1, 0))), 0, 1e-5f);
    // Session space and the world agree through the origin both ways.
    const Pose p{{1, 2, 3}, glm::angleAxis(0.3f, glm::vec3(0, 1, 0))};
    const Pose back = rig.Origin->WorldToSession(rig.Origin->SessionToWorld(p));
    EXPECT_NEAR(glm::length(back.Position - p.Position), 0, 1e-5f);
}

TEST(ArCameraBackground, ShowsTheSiteFromWhereThePhoneReallyIs) {
    testing::ArRig rig;
    EXPECT_FALSE(rig.Background->BackgroundRenderingEnabled());
    rig.Device.Holder().StandAt({1, 0, 1});
    ASSERT_TRUE(rig.UntilTracking());
    ArCameraView view;
    ASSERT_TRUE(rig.Background->TryGetView(view));
    EXPECT_TRUE(rig.Background->BackgroundRenderingEnabled());
    EXPECT_EQ(view.Scene, &rig.Device.Site().Scene());
    // Compared exactly: the view's eye is the true pose itself, not the one the tracking reports.
    EXPECT_EQ(view.Eye.Position, rig.Device.TrueCameraPose().Position);
    rig.Background->SetEnabled(false);
    EXPECT_FALSE(rig.Background->TryGetView(view));
}

}  // namespace
}  // namespace tommerly::engine
