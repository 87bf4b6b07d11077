/*
 * Checks how a child's world values follow from its parent's position, rotation and scale, and
 * what happens to them on a move or a change of parent. Objects are made in a World, and their
 * transforms are read straight after being set, without a Step in between. Expected points are
 * worked out by hand and compared through a tolerance helper.
 */
#include "engine/scene/transform.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::engine {
namespace {

// Compares by component with an absolute margin, since a float quarter turn leaves tiny remainders
// where the exact result is 0.
void ExpectNear(glm::vec3 a, glm::vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

class TransformTest : public ::testing::Test {
  protected:
    Platform platform;
    World world{platform};
};

TEST_F(TransformTest, PointsAndDirectionsGoBothWays) {
    GameObject* parent = world.CreateObject("parent");
    Transform& p = parent->GetTransform();
    p.SetLocalPosition({1, 2, 3});
    p.SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    p.SetLocalScale({2, 2, 2});
    Transform& c = parent->CreateChild("child")->GetTransform();
    c.SetLocalPosition({1, 0, 0});

    // A quarter turn about y takes +x to −z; scale 2 doubles the offset.
    ExpectNear(c.Position(), {1, 2, 1}, "child world position");
    // Undoes the parent's steps in reverse: less the position gives (0, 0, -2), turned back (2, 0,
    // 0), halved (1, 0, 0).
    ExpectNear(p.InverseTransformPoint(c.Position()), {1, 0, 0}, "back to local");
    ExpectNear(p.TransformDirection({1, 0, 0}), {0, 0, -1}, "direction ignores scale");
    ExpectNear(p.TransformVector({1, 0, 0}), {0, 0, -2}, "vector keeps scale");
    ExpectNear(c.LossyScale(), {2, 2, 2}, "lossy scale");

    const uint64_t before = c.WorldVersion();
    p.SetLocalPosition({0, 0, 0});
    // Checked before Position is called again, so the version has to show the parent's move by
    // itself.
    EXPECT_GT(c.WorldVersion(), before) << "moving a parent moves the child";
    ExpectNear(c.Position(), {0, 0, -2}, "after the parent moved");
}

TEST_F(TransformTest, ReparentingKeepsLocalValuesUnlessAsked) {
    Transform& a = world.CreateObject("a")->GetTransform();
    a.SetLocalPosition({10, 0, 0});
    Transform& x = world.CreateObject("x")->GetTransform();
    x.SetLocalPosition({1, 1, 1});
    x.SetParent(&a);
    ExpectNear(x.LocalPosition(), {1, 1, 1}, "local kept");
    ExpectNear(x.Position(), {11, 1, 1}, "world moved");
    // Keeping the world place without a parent makes (11, 1, 1) the local position too.
    x.SetParent(nullptr, true);
    ExpectNear(x.Position(), {11, 1, 1}, "world kept");
    EXPECT_EQ(x.Parent(), nullptr);
    EXPECT_THROW(a.SetParent(&a), std::invalid_argument);
}

TEST_F(TransformTest, SiblingOrder) {
    GameObject* root = world.CreateObject("root");
    GameObject* first = root->CreateChild("first");
    root->CreateChild("second");
    first->GetTransform().SetAsLastSibling();
    EXPECT_EQ(root->Children()[0]->Name(), "second");
    EXPECT_EQ(root->Children()[1]->Name(), "first");
    EXPECT_EQ(first->GetTransform().SiblingIndex(), 1u);
}

}  // namespace
}  // namespace tommerly::engine
