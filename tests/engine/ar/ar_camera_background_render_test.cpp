/*
 * Renders an AR camera offscreen and reads pixels back to tell the camera picture from the plain
 * clear colour. SetUp builds the session, the origin and a camera whose pose follows the simulated
 * device; the test then draws frames until the background reports a picture. The same pixel is
 * read before the picture arrives, while it shows, and after the background is switched off.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/ar/ar_camera_background.h"
#include "engine/ar/ar_camera_manager.h"
#include "engine/ar/ar_session.h"
#include "engine/ar/simulated_ar_device.h"
#include "engine/ar/tracked_pose_driver.h"
#include "engine/ar/xr_origin.h"
#include "engine/render/camera.h"
#include "engine/render/gl_fixture.h"
#include "engine/scene/game_object.h"

namespace tommerly::engine {
namespace {

// The AR camera drawn offscreen over the simulated phone's picture of its site.
class CameraBackgroundRender : public testing::GlFixture {
  protected:
    void SetUp() override {
        GlFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // scene would be built for a skipped test.
        if (IsSkipped()) return;
        device = std::make_unique<SimulatedArDevice>(platform, 3);
        device->Errors = SimulatedArDevice::SensorErrors::Perfect();
        // The platform gets a plain pointer; the fixture keeps ownership.
        platform.Ar = device.get();
        GameObject* s = world->CreateObject("AR Session");
        s->AddComponent<ArSession>();
        s->AddComponent<ArInputManager>();
        GameObject* o = world->CreateObject("XR Origin");
        auto* origin = o->AddComponent<XrOrigin>();
        GameObject* offset = o->CreateChild("Camera Offset");
        GameObject* c = offset->CreateChild("AR Camera");
        camera = c->AddComponent<Camera>();
        camera->BackgroundColor = Clear;
        c->AddComponent<ArCameraManager>();
        background = c->AddComponent<ArCameraBackground>();
        auto* driver = c->AddComponent<TrackedPoseDriver>();
        driver->PositionInput = {"ARCameraPosition", "<XRHMD>/centerEyePosition"};
        driver->RotationInput = {"ARCameraRotation", "<XRHMD>/centerEyeRotation"};
        driver->TrackingStateInput = {"ARCameraTrackingState", "<XRHMD>/trackingState"};
        origin->Camera = camera;
        origin->CameraFloorOffsetObject = offset;
        // Looking at the horizon: ground below, sky above.
        device->Holder().Face(0, 0);
    }
    void TearDown() override {
        // The base goes first while the device still exists, then the platform's pointer is
        // cleared, and only then is the device freed, so no pointer to it is left dangling.
        GlFixture::TearDown();
        platform.Ar = nullptr;
        device.reset();
    }
    bool IsClear(glm::ivec4 p) const { return Near(p, Clear, 4); }

    // About 18, 22 and 29 in 8-bit channels.
    static constexpr glm::vec4 Clear{0.07f, 0.086f, 0.114f, 1};
    std::unique_ptr<SimulatedArDevice> device;
    Camera* camera = nullptr;
    ArCameraBackground* background = nullptr;
};

TEST_F(CameraBackgroundRender, ThePictureShowsTheGroundAndTheSkyInsteadOfTheClearColour) {
    Draw();
    EXPECT_TRUE(IsClear(At(W / 2, H - 10))) << "no picture before the camera delivers one";
    // Bounded at 40 frames, so a picture that never comes fails the assertion below and does not
    // hang the test.
    for (int i = 0; i < 40 && !background->BackgroundRenderingEnabled(); ++i)
        Draw();
    ASSERT_TRUE(background->BackgroundRenderingEnabled());
    // One more frame, so that the pixels come from a draw that began with the background on.
    Draw();
    // Rows count from the top: H - 10 lies near the lower edge, on the ground, and 10 in the sky.
    const glm::ivec4 ground = At(W / 2, H - 10), sky = At(W / 2, 10);
    EXPECT_FALSE(IsClear(ground));
    EXPECT_TRUE(Near(sky, ArCameraView().Sky, 4)) << sky.r << "," << sky.g << "," << sky.b;
    EXPECT_NE(ground, sky);

    background->SetEnabled(false);
    Draw();
    EXPECT_TRUE(IsClear(At(W / 2, H - 10)));
}

}  // namespace
}  // namespace tommerly::engine
