/*
 * Casts rays at box colliders in a small World and checks which ones come back, in what order and
 * at what distance. The fixture owns the platform, the world and one hit buffer; a test places
 * boxes through its helper, asks the world's physics to fill the buffer, and reads as many entries
 * as the returned count. Hand-placed scenes cover distance, layers, transforms and disabling, and
 * a randomised one compares the query with a plain loop over the colliders. The last test covers
 * the camera's conversions between screen points and world rays.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "support/test_seed.h"

namespace tommerly::engine {
namespace {

class RaycastTest : public ::testing::Test {
  protected:
    // Members are constructed before this body runs, so the platform already exists here, and the
    // world too.
    RaycastTest() { platform.Log.SetPrinting(false); }
    BoxCollider* Box(const char* name, glm::vec3 at, glm::vec3 size, int layer = 0) {
        GameObject* o = world.CreateObject(name);
        o->SetLayer(layer);
        o->GetTransform().SetLocalPosition(at);
        auto* c = o->AddComponent<BoxCollider>();
        c->SetSize(size);
        return c;
    }
    // The world is built from the platform, so the platform has to be declared first; it is then
    // also destroyed last.
    Platform platform;
    World world{platform};
    // Its size is also the cap on a query's count. The buffer is reused between casts, so entries
    // at or past the returned count may be left over from an earlier one.
    std::array<RaycastHit, 16> hits{};
};

TEST_F(RaycastTest, NearestFirstWithinDistanceAndLayers) {
    auto* far = Box("far", {0, 0, 10}, {1, 1, 1});
    auto* near = Box("near", {0, 0, 5}, {1, 1, 1});
    Box("other layer", {0, 0, 3}, {1, 1, 1}, 5);
    Box("aside", {3, 0, 4}, {1, 1, 1});
    const Ray ray{{0, 0, 0}, {0, 0, 1}};

    // The ray runs along +z, so a unit box centred at z = 5 is entered at 4.5 and the one at z =
    // 10 at 9.5. The box at z = 3 is on layer 5, outside the mask, and the one at x = 3 spans x
    // from 2.5 to 3.5, beside the ray.
    int n = world.GetPhysics().Raycast(ray, 100, 1u << 0, hits);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(hits[0].Collider, near);
    EXPECT_NEAR(hits[0].Distance, 4.5f, 1e-5f);
    EXPECT_NEAR(hits[0].Normal.z, -1, 1e-5f);
    EXPECT_EQ(hits[1].Collider, far);

    // A limit of 9 lies between the two entry points, 4.5 and 9.5, so the far box drops out.
    EXPECT_EQ(world.GetPhysics().Raycast(ray, 9, 1u << 0, hits), 1) << "max distance";
    EXPECT_EQ(world.GetPhysics().Raycast(ray, 100, ~0u, hits), 3) << "all layers";
    EXPECT_EQ(world.GetPhysics().Raycast(ray, 100, 0, hits), 0) << "no layer";

    far->SetEnabled(false);
    EXPECT_EQ(world.GetPhysics().Raycast(ray, 100, 1u << 0, hits), 1) << "disabled colliders are not hit";
}

TEST_F(RaycastTest, ScaledRotatedAndMovedColliders) {
    GameObject* parent = world.CreateObject("parent");
    parent->GetTransform().SetLocalScale({0.1f, 0.1f, 0.1f});
    GameObject* o = parent->CreateChild("box");
    o->GetTransform().SetLocalPosition({0, 0, 50});  // 5 m away once scaled
    o->GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)));
    o->AddComponent<BoxCollider>()->SetSize({10, 10, 10});  // 1 m cube turned 45°: its corner faces us
    const Ray ray{{0, 0, 0}, {0, 0, 1}};
    ASSERT_EQ(world.GetPhysics().Raycast(ray, 100, ~0u, hits), 1);
    // Half the diagonal of a unit square is sqrt(0.5), about 0.707, so the corner is met at about
    // 4.293 rather than at 4.5, where an unturned face would be.
    EXPECT_NEAR(hits[0].Distance, 5 - std::sqrt(0.5f), 1e-4f);

    // The parent alone moves; neither the box nor its collider is touched. The box centre goes
    // from z = 5 to z = 2 + 5 = 7.
    parent->GetTransform().SetLocalPosition({0, 0, 2});
    ASSERT_EQ(world.GetPhysics().Raycast(ray, 100, ~0u, hits), 1) << "the index follows a moved parent";
    EXPECT_NEAR(hits[0].Distance, 7 - std::sqrt(0.5f), 1e-4f);

    const Ray inside{{0, 0, 7}, {0, 0, 1}};
    EXPECT_EQ(world.GetPhysics().Raycast(inside, 100, ~0u, hits), 0) << "a ray from inside does not hit";
}

// The index must find exactly what testing every collider finds, and keep the nearest when the buffer is
// full.
TEST_F(RaycastTest, IndexAgreesWithTestingEveryCollider) {
    const uint32_t seed = testing::TestSeed(7);
    // Adds the seed's note to failures below, so that a failing random scene can be built again.
    SCOPED_TRACE(testing::ReplayNote(seed));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(-20, 20), size(0.05f, 2);
    std::vector<BoxCollider*> all;
    for (int i = 0; i < 3000; ++i)
        all.push_back(Box("b", {pos(rng), pos(rng), pos(rng)}, {size(rng), size(rng), size(rng)}));
    std::uniform_real_distribution<float> dir(-1, 1);
    for (int r = 0; r < 200; ++r) {
        const Ray ray{{pos(rng), pos(rng), pos(rng)},
                      glm::normalize(glm::vec3(dir(rng), dir(rng), dir(rng)))};
        const int n = world.GetPhysics().Raycast(ray, 30, ~0u, hits);
        // Every collider tested on its own, in world space (none is rotated or scaled here).
        std::vector<std::pair<float, BoxCollider*>> expected;
        for (BoxCollider* c : all) {
            const glm::vec3 lo = c->GetTransform().Position() - c->Size() * 0.5f;
            const glm::vec3 hi = c->GetTransform().Position() + c->Size() * 0.5f;
            // Slab test: t0 and t1 bound the stretch of the ray inside the slabs handled so far,
            // starting from the whole ray, 0 to 30. The 30 must match the distance given to
            // Raycast above.
            float t0 = 0, t1 = 30;
            bool inside = true, miss = false;
            for (int a = 0; a < 3 && !miss; ++a) {
                if (ray.Origin[a] < lo[a] || ray.Origin[a] > hi[a]) inside = false;
                float ta = (lo[a] - ray.Origin[a]) / ray.Direction[a],
                      tb = (hi[a] - ray.Origin[a]) / ray.Direction[a];
                // With a negative direction the ray meets the hi plane first, so the two are
                // swapped to keep ta as the entry. For a slab wholly behind the origin tb is
                // negative, which pulls t1 below t0 and counts as a miss.
                if (ta > tb) std::swap(ta, tb);
                t0 = std::max(t0, ta);
                t1 = std::min(t1, tb);
                if (t1 < t0) miss = true;
            }
            if (!miss && !inside) expected.emplace_back(t0, c);
        }
        std::sort(expected.begin(), expected.end());
        // The 16 is the size of hits. When more boxes are crossed, comparing with the first 16 of
        // the sorted list shows that the nearest were kept and not just some 16 of them.
        ASSERT_EQ(n, std::min<int>(16, static_cast<int>(expected.size()))) << "ray " << r;
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(hits[static_cast<size_t>(i)].Distance, expected[static_cast<size_t>(i)].first, 1e-3f)
                << "ray " << r << " hit " << i;
            if (i > 0) {
                EXPECT_LE(hits[static_cast<size_t>(i) - 1].Distance, hits[static_cast<size_t>(i)].Distance);
            }
        }
    }
}

TEST_F(RaycastTest, CameraRayThroughTheMiddleLooksForward) {
    GameObject* camObj = world.CreateObject("cam");
    // A turn of 90 degrees about y carries +z, the way an unturned camera looks, onto +x.
    camObj->GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    auto* cam = camObj->AddComponent<Camera>();
    const Ray r = cam->ScreenPointToRay({platform.Screen.Width / 2.0f, platform.Screen.Height / 2.0f});
    EXPECT_NEAR(r.Direction.x, 1, 1e-5f);
    EXPECT_NEAR(r.Direction.z, 0, 1e-5f);
    const glm::vec3 s = cam->WorldToScreenPoint({10, 0, 0});
    EXPECT_NEAR(s.x, platform.Screen.Width / 2.0f, 1e-2f);
    EXPECT_NEAR(s.y, platform.Screen.Height / 2.0f, 1e-2f);
    // The z of a screen point is the distance ahead of the camera in world units, here 10 along
    // +x.
    EXPECT_NEAR(s.z, 10, 1e-4f);
    // A point up the screen is up in the world.
    EXPECT_GT(
        cam->ScreenPointToRay({platform.Screen.Width / 2.0f, platform.Screen.Height * 0.9f}).Direction.y, 0);
}

}  // namespace
}  // namespace tommerly::engine
