#include "engine/ar/simulated_depth_sensor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/ar/simulated_ar_device.h"
#include "engine/ar/simulated_site.h"
#include "engine/ar/site_stage.h"
#include "engine/platform/platform.h"
#include "support/glb_builder.h"

namespace tommerly::engine {
namespace {

// A wall 4 m wide and 2 m high whose face stands `distance` in front of a camera at the site's origin
// looking along +z, at eye height.
std::vector<uint8_t> Wall() {
    testing::GlbBuilder b;
    b.AddMeshNode("wall", {{{-20, 0, 0}, {20, 20, 2}}});
    return b.Build();
}

struct Bench {
    explicit Bench(float distance) : Site(Platform) {
        Platform.Log.SetPrinting(false);
        std::string error;
        EXPECT_EQ(Site.AddModel(Wall(), {{0, 0, distance}, glm::quat(1, 0, 0, 0)}, 0.1f, true, error), 0)
            << error;
    }
    SimulatedDepthSensor::Camera Eye() const {
        const Pose p{{0, 1, 0}, glm::quat(1, 0, 0, 0)};
        return {p, p, 0, 40, 1};
    }
    engine::Platform Platform;
    SimulatedSite Site;
    std::mt19937_64 Rng{5};
};

TEST(SimulatedDepth, PerfectDepthLiesOnTheSurfaceAndStopsAtTheRange) {
    for (float distance : {1.0f, 2.5f, 4.5f, 6.0f}) {
        Bench b(distance);
        SimulatedDepthSensor s;
        s.SetPerfect();
        const auto f = s.Capture(0, 1, b.Site, b.Eye(), b.Rng);
        ASSERT_TRUE(f);
        int measured = 0;
        for (int row = 0; row < f->Height; ++row)
            for (int col = 0; col < f->Width; ++col) {
                if (f->At(col, row) <= 0) continue;
                EXPECT_LE(f->At(col, row), s.RangeM);
                // The wall's face, or the ground in front of it.
                const glm::vec3 p = f->PointAt(col, row);
                if (std::abs(p.y) <= 1e-3f) continue;
                ++measured;
                EXPECT_NEAR(p.z, distance, 1e-3f) << "at " << distance << " m";
            }
        if (distance < s.RangeM)
            EXPECT_GT(measured, f->Width * f->Height / 3) << distance;
        else
            EXPECT_EQ(measured, 0) << "a wall beyond the range is not seen";
    }
}

TEST(SimulatedDepth, ErrorGrowsWithDistanceAsTheModelSays) {
    for (float distance : {1.0f, 2.0f, 3.0f}) {
        Bench b(distance);
        SimulatedDepthSensor s;
        s.OutlierShare = 0;
        s.PictureBiasShare = 0;
        double sum = 0, sumSq = 0;
        int n = 0;
        for (int frame = 0; frame < 20; ++frame) {
            const auto f = s.Capture(frame, frame + 1, b.Site, b.Eye(), b.Rng);
            ASSERT_TRUE(f);
            for (int row = f->Height / 2 - 5; row < f->Height / 2 + 5; ++row)
                for (int col = f->Width / 2 - 5; col < f->Width / 2 + 5; ++col) {
                    if (f->At(col, row) <= 0) continue;
                    const float along = f->RayLocal(static_cast<float>(col), static_cast<float>(row)).z;
                    const double e = f->At(col, row) - distance / along;
                    sum += e;
                    sumSq += e * e;
                    ++n;
                }
        }
        ASSERT_GT(n, 1000);
        const double mean = sum / n, sd = std::sqrt(sumSq / n - mean * mean);
        const double model = s.ErrorPerM * distance + s.ErrorPerM2 * distance * distance;
        EXPECT_NEAR(sd, model, 0.15 * model) << distance << " m";
        EXPECT_NEAR(mean, 0, 0.1 * model) << distance << " m";
    }
}

TEST(SimulatedDepth, GrazingGroundHasHolesAndOutliersAreThere) {
    Bench b(30);  // nothing but the ground in range
    SimulatedDepthSensor s;
    s.OutlierShare = 0.05f;
    SimulatedDepthSensor::Camera eye = b.Eye();
    // Held low, so the ground is met at grazing angles within range.
    eye.True.Position = eye.Reported.Position = {0, 0.3f, 0};
    eye.True.Rotation = eye.Reported.Rotation = glm::angleAxis(glm::radians(10.0f), glm::vec3(1, 0, 0));
    const auto f = s.Capture(0, 1, b.Site, eye, b.Rng);
    ASSERT_TRUE(f);
    int steep = 0, steepHoles = 0, shallow = 0, shallowHoles = 0, short_ = 0;
    for (int row = 0; row < f->Height; ++row)
        for (int col = 0; col < f->Width; ++col) {
            const glm::vec3 d =
                eye.True.ApplyDirection(f->RayLocal(static_cast<float>(col), static_cast<float>(row)));
            if (d.y >= -0.01f) continue;
            const float truth = 0.3f / -d.y;
            if (truth > 3.5f) continue;
            const bool grazing = -d.y < 0.15f;
            if (!grazing && -d.y < 0.4f) continue;
            (grazing ? shallow : steep)++;
            if (f->At(col, row) <= 0) (grazing ? shallowHoles : steepHoles)++;
            if (f->At(col, row) > 0 && f->At(col, row) < 0.5f * truth) ++short_;
        }
    ASSERT_GT(steep, 50);
    ASSERT_GT(shallow, 20);
    EXPECT_LT(steepHoles * 10, steep);
    EXPECT_GT(shallowHoles * 2, shallow);
    EXPECT_GT(short_, 0) << "outliers fall short of the surface";
}

TEST(SimulatedDepth, TheDeviceGivesDepthOnlyWhenAskedAndFromTheTrackedPose) {
    Platform platform;
    platform.Log.SetPrinting(false);
    platform.Screen.Width = 390;
    platform.Screen.Height = 844;
    SimulatedArDevice device(platform, 3);
    device.Errors = SimulatedArDevice::SensorErrors::Perfect();
    device.Depth.SetPerfect();
    device.StartSession();
    for (int i = 0; i < 120; ++i)
        device.Advance(1.0 / 60);
    ASSERT_EQ(device.State(), ArSessionState::SessionTracking);
    EXPECT_EQ(device.LatestDepth(), nullptr);
    device.SetDepthSensing(true);
    for (int i = 0; i < 12; ++i)
        device.Advance(1.0 / 60);
    const ArDepthFrame* f = device.LatestDepth();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Eye.Position, device.CameraPose().Position);
    EXPECT_NEAR(f->Aspect, 390.0f / 844, 1e-6f);

    SimulatedArDevice plain(platform, 3);
    plain.DepthAvailable = false;
    plain.SetDepthSensing(true);
    EXPECT_FALSE(plain.DepthSupported());
}

TEST(SiteStage, KeepsOnlyWhatIsLowAndStandsItOnAPlinth) {
    Platform platform;
    platform.Log.SetPrinting(false);
    SimulatedSite site(platform);
    testing::GlbBuilder glb;
    glb.AddMeshNode("plate", {{{0, 0, 0}, {40, 0.5f, 2}}});
    glb.AddMeshNode("stud", {{{0, 0.5f, 0}, {0.5f, 24, 2}}});
    std::string error;
    ASSERT_EQ(site.AddModel(glb.Build(), {}, 0.1f, true, error), 0) << error;
    ASSERT_TRUE(SiteStage::BuildUpTo(site, 0, 0.05f, 0.2f));
    EXPECT_NEAR(site.Model(0).OnSite.Position.y, 0.2f, 1e-6f);
    SimulatedSite::Hit hit;
    // Down onto the plate: its top, on the plinth.
    ASSERT_TRUE(site.Raycast({{-1, 3, 0.1f}, {0, -1, 0}}, 10, hit));
    EXPECT_NEAR(hit.Point.y, 0.25f, 1e-4f);
    // Where the stud stood, nothing above the plate is left.
    ASSERT_TRUE(site.Raycast({{-0.02f, 3, 0.1f}, {0, -1, 0}}, 10, hit));
    EXPECT_LT(hit.Point.y, 0.26f);
    // Beside the plate, the plinth's side reaches down to the ground.
    ASSERT_TRUE(site.Raycast({{-2, 0.1f, -1}, {0, 0, 1}}, 10, hit));
    EXPECT_NEAR(hit.Point.z, 0, 1e-3f);
}

}  // namespace
}  // namespace tommerly::engine
