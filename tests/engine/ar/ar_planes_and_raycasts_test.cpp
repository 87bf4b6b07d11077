#include <gtest/gtest.h>

#include <vector>

#include "ar_rig.h"
#include "engine/ar/ar_plane.h"
#include "support/glb_builder.h"

namespace tommerly::engine {
namespace {

class ArPlanesTest : public ::testing::Test {
  protected:
    ArPlanesTest() {
        rig.Planes->PlanesChanged.Add([this](const ArPlanesChanged& c) {
            added += static_cast<int>(c.Added.size());
            updated += static_cast<int>(c.Updated.size());
        });
    }
    testing::ArRig rig;
    std::vector<ArRaycastHit> hits;
    int added = 0, updated = 0;
};

TEST_F(ArPlanesTest, TheGroundBecomesAPlaneOnlyAfterTheCameraHasLookedAtIt) {
    rig.Device.Holder().Face(0, -15);  // above the horizon: the ground in view is too far to make out
    ASSERT_TRUE(rig.UntilTracking());
    rig.Step(60);
    EXPECT_TRUE(rig.Planes->Trackables().empty());
    EXPECT_FALSE(rig.Raycaster->Raycast(rig.ScreenCentre(), hits, TrackableType::PlaneWithinPolygon));

    rig.Device.Holder().Face(0, 50);
    rig.Step(20);  // a third of a second is not enough
    EXPECT_TRUE(rig.Planes->Trackables().empty());
    rig.Step(20);
    ASSERT_EQ(rig.Planes->Trackables().size(), 1u);
    EXPECT_EQ(added, 1);
    const ArPlane* plane = rig.Planes->Trackables()[0];
    EXPECT_EQ(plane->Alignment(), PlaneAlignment::HorizontalUp);
    EXPECT_NEAR(plane->Center().y, 0, 1e-5f);
    EXPECT_NEAR(plane->Normal().y, 1, 1e-6f);
    EXPECT_GE(plane->Boundary().size(), 3u);
    EXPECT_EQ(plane->Object().Parent()->Name(), "Trackables");

    // Turning round shows more ground: the outline grows and the plane is reported as updated.
    const glm::vec2 before = plane->Size();
    for (int i = 0; i < 36; ++i) {
        rig.Device.Holder().Face(static_cast<float>(i * 10), 50);
        rig.Step(2);
    }
    EXPECT_GT(updated, 0);
    EXPECT_GT(plane->Size().x * plane->Size().y, before.x * before.y * 2);
}

TEST_F(ArPlanesTest, PlaneHitsRespectTheOutlineAndMatchTheGroundWithPerfectSensors) {
    rig.Device.Holder().StandAt({3, 0, 4});
    rig.Device.Holder().Face(90, 55);
    ASSERT_TRUE(rig.UntilTracking());
    rig.Step(60);
    ASSERT_EQ(rig.Planes->Trackables().size(), 1u);

    ASSERT_TRUE(rig.Raycaster->Raycast(rig.ScreenCentre(), hits, TrackableType::PlaneWithinPolygon));
    const Pose eye = rig.Device.TrueCameraPose();
    const float t = -eye.Position.y / eye.Forward().y;
    const glm::vec3 ground = eye.Position + eye.Forward() * t;
    EXPECT_NEAR(glm::length(hits[0].HitPose.Position - ground), 0, 1e-4f);
    EXPECT_EQ(hits[0].HitType, TrackableType::PlaneWithinPolygon);
    EXPECT_EQ(hits[0].Trackable, rig.Planes->Trackables()[0]->Id());
    EXPECT_NEAR(
        hits[0].Distance,
        glm::length(hits[0].HitPose.Position - rig.Camera->ScreenPointToRay(rig.ScreenCentre()).Origin),
        1e-4f);

    // Far beyond the seen ground: outside the outline, inside only the endless plane.
    const Ray far{eye.Position, glm::normalize(glm::vec3(0, -0.02f, -1))};
    EXPECT_FALSE(rig.Raycaster->Raycast(far, hits, TrackableType::PlaneWithinPolygon));
    ASSERT_TRUE(rig.Raycaster->Raycast(far, hits, TrackableType::Planes));
    EXPECT_EQ(hits[0].HitType, TrackableType::PlaneWithinInfinity);
    // Nothing is hit while tracking is lost.
    rig.Device.SetCondition(NotTrackingReason::InsufficientLight);
    rig.Step();
    EXPECT_FALSE(rig.Raycaster->Raycast(rig.ScreenCentre(), hits));
}

TEST_F(ArPlanesTest, AScaleErrorStretchesEveryDistanceTheTrackerReports) {
    // With perfect sensors otherwise, a tracker 1 % long puts the phone and the ground it aims at 1 % further
    // from where the session began than they are.
    rig.Device.ScaleError = 0.01f;
    rig.Device.Holder().StandAt({3, 0, 4});
    rig.Device.Holder().Face(90, 55);
    ASSERT_TRUE(rig.UntilTracking());
    rig.Step(60);
    ASSERT_EQ(rig.Planes->Trackables().size(), 1u);
    const Pose eye = rig.Device.TrueCameraPose();
    EXPECT_NEAR(glm::length(rig.Camera->GetTransform().Position() - eye.Position * 1.01f), 0, 1e-4f);
    ASSERT_TRUE(rig.Raycaster->Raycast(rig.ScreenCentre(), hits, TrackableType::PlaneWithinPolygon));
    const glm::vec3 ground = eye.Position + eye.Forward() * (-eye.Position.y / eye.Forward().y);
    EXPECT_NEAR(glm::length(hits[0].HitPose.Position - ground * 1.01f), 0, 1e-4f);
    EXPECT_NEAR(glm::length(rig.Device.SiteToSessionPoint(ground) - ground * 1.01f), 0, 1e-5f);
}

TEST_F(ArPlanesTest, FeaturePointsLieOnWhatTheCameraSeesAndComeNearestFirst) {
    // A 4 m × 3 m × 0.2 m wall standing 5 m ahead (file units of 100 mm, so scale 0.1).
    testing::GlbBuilder b;
    b.AddMeshNode("wall", {{{-20, 0, 50}, {20, 30, 52}}});
    std::string error;
    ASSERT_EQ(rig.Device.Site().AddModel(b.Build(), {}, 0.1f, true, error), 0) << error;
    rig.Device.Holder().Face(0, 5);
    ASSERT_TRUE(rig.UntilTracking());
    rig.Step(240);
    EXPECT_GT(rig.Device.FeaturePointCount(), 300u);

    // Every hit of a sweep of rays across the wall lies on its face, 5 m ahead.
    int found = 0;
    for (int i = 0; i < 400; ++i) {
        const Ray r{rig.Device.TrueCameraPose().Position,
                    glm::normalize(glm::vec3(-0.3f + 0.03f * static_cast<float>(i % 20),
                                             -0.25f + 0.025f * static_cast<float>(i / 20), 1))};
        if (!rig.Raycaster->Raycast(r, hits, TrackableType::FeaturePoint)) continue;
        ++found;
        for (size_t k = 1; k < hits.size(); ++k)
            EXPECT_LE(hits[k - 1].Distance, hits[k].Distance);
        EXPECT_NEAR(hits[0].HitPose.Position.z, 5.0f, 0.08f);
        EXPECT_EQ(hits[0].HitType, TrackableType::FeaturePoint);
    }
    EXPECT_GT(found, 5);
}

}  // namespace
}  // namespace tommerly::engine
