/*
 * Follows an anchor component through its life against a simulated device: waiting until tracking
 * starts, getting a device anchor, moving with the origin, and being removed or made anew. Device
 * and session changes show in the components only after the rig has stepped, so the tests step
 * before they check.
 */
#include <gtest/gtest.h>

#include "ar_rig.h"
#include "engine/ar/ar_anchor.h"

namespace tommerly::engine {
namespace {

TEST(ArAnchor, IsMadeWhileTrackingFollowsTheOriginAndIsRemovedWithItsObject) {
    testing::ArRig rig;
    GameObject* early = rig.World->CreateObject("early");
    early->GetTransform().SetPosition({1, 0, 1});
    auto* pending = early->AddComponent<ArAnchor>();
    EXPECT_TRUE(pending->Pending());  // no tracking yet: the object keeps its pose
    ASSERT_TRUE(rig.UntilTracking());
    EXPECT_FALSE(pending->Pending());
    EXPECT_EQ(pending->Tracking(), TrackingState::Tracking);

    GameObject* o = rig.World->CreateObject("TommerlyAnchor");
    o->GetTransform().SetPositionAndRotation({2, 0, 3}, glm::angleAxis(1.0f, glm::vec3(0, 1, 0)));
    auto* anchor = o->AddComponent<ArAnchor>();
    // With tracking already running, the anchor is made within AddComponent and no step is needed.
    ASSERT_FALSE(anchor->Pending());
    Pose stored;
    TrackingState tracking;
    ASSERT_TRUE(rig.Device.TryGetAnchor(anchor->Id(), stored, tracking));
    EXPECT_NEAR(glm::length(stored.Position - glm::vec3(2, 0, 3)), 0, 1e-6f);
    // The other one is the anchor on "early", made once tracking began.
    EXPECT_EQ(rig.Anchors->Trackables().size(), 2u);

    // Moving the origin moves the tracked world, anchors included.
    rig.OriginObject->GetTransform().SetPosition({0, 0, 10});
    rig.Step();
    // The object stood at z = 3 and the origin moved by 10, hence 13.
    EXPECT_NEAR(glm::length(o->GetTransform().Position() - glm::vec3(2, 0, 13)), 0, 1e-5f);

    // Limited while tracking is lost, and the pose is kept.
    rig.Device.SetCondition(NotTrackingReason::Relocalizing);
    rig.Step();
    EXPECT_EQ(anchor->Tracking(), TrackingState::Limited);

    // Copied first, since the component goes away with its object.
    const TrackableId id = anchor->Id();
    rig.World->Destroy(o);
    rig.Step();
    EXPECT_FALSE(rig.Device.TryGetAnchor(id, stored, tracking));
    EXPECT_EQ(rig.Anchors->Trackables().size(), 1u);
}

TEST(ArAnchor, AResetSessionMakesTheAnchorAgainWhereItsObjectStands) {
    testing::ArRig rig;
    ASSERT_TRUE(rig.UntilTracking());
    GameObject* o = rig.World->CreateObject("a");
    o->GetTransform().SetPosition({4, 0, 4});
    auto* anchor = o->AddComponent<ArAnchor>();
    const TrackableId first = anchor->Id();
    rig.Session->Reset();
    ASSERT_TRUE(rig.UntilTracking());
    rig.Step();
    EXPECT_FALSE(anchor->Pending());
    // The device anchor is a new one after the reset, while the object has kept its place.
    EXPECT_NE(anchor->Id(), first);
    EXPECT_NEAR(glm::length(o->GetTransform().Position() - glm::vec3(4, 0, 4)), 0, 1e-6f);
}

}  // namespace
}  // namespace tommerly::engine
