#include "engine/ar/simulated_site.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "support/glb_builder.h"
#include "support/test_seed.h"

namespace tommerly::engine {
namespace {

// Two boxes in file units of 100 mm: a 1 m cube and a post beside it, on a plinth 0.5 m below the file's
// origin.
std::vector<uint8_t> TwoBoxes() {
    testing::GlbBuilder b;
    b.AddMeshNode("cube", {{{0, 0, 0}, {10, 10, 10}}});
    b.AddMeshNode("post", {{{20, -5, 0}, {21, 20, 1}}});
    return b.Build();
}

TEST(SimulatedSite, StandsAModelOnTheGroundAtItsPoseAndBuildsNodesOff) {
    Platform platform;
    platform.Log.SetPrinting(false);
    SimulatedSite site(platform);
    std::string error;
    const Pose pose{{3, 7, -2}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0))};
    ASSERT_EQ(site.AddModel(TwoBoxes(), pose, 0.1f, true, error), 0) << error;
    // The lowest point (the post's foot, 0.5 m below the origin) touches the ground.
    EXPECT_NEAR(site.Model(0).OnSite.Position.y, 0.5f, 1e-5f);
    // A model point 1 m along its +x stands 1 m along the site's −z after a quarter turn.
    const glm::vec3 p = site.ModelPointToSite(0, {1, 0, 0});
    EXPECT_NEAR(glm::length(p - glm::vec3(3, 0.5f, -3)), 0, 1e-5f);

    // A ray down onto the cube meets its top before the ground; beside it, the ground.
    SimulatedSite::Hit hit;
    const glm::vec3 cubeTop = site.ModelPointToSite(0, {-0.5f, 1.0f, 0.5f});  // instantiated x is mirrored
    ASSERT_TRUE(site.Raycast({cubeTop + glm::vec3(0, 5, 0), {0, -1, 0}}, 20, hit));
    EXPECT_FALSE(hit.Ground);
    EXPECT_NEAR(hit.Point.y, cubeTop.y, 1e-4f);
    ASSERT_TRUE(site.Raycast({{-20, 5, 20}, {0, -1, 0}}, 20, hit));
    EXPECT_TRUE(hit.Ground);
    EXPECT_FALSE(site.Raycast({{-20, 5, 20}, {0, 1, 0}}, 20, hit));

    // What stands on the ground: the post's foot alone, or with the cube's bottom half a metre up; in the
    // model's own axes, x mirrored as instantiated.
    const auto foot = site.GroundFootprint(0, 0.01f);
    ASSERT_TRUE(foot);
    EXPECT_NEAR(glm::length(foot->Min - glm::vec2(-2.1f, 0)), 0, 1e-5f);
    EXPECT_NEAR(glm::length(foot->Max - glm::vec2(-2.0f, 0.1f)), 0, 1e-5f);
    const auto both = site.GroundFootprint(0, 0.51f);
    ASSERT_TRUE(both);
    EXPECT_NEAR(glm::length(both->Min - glm::vec2(-2.1f, 0)), 0, 1e-5f);
    EXPECT_NEAR(glm::length(both->Max - glm::vec2(0, 1)), 0, 1e-5f);

    ASSERT_TRUE(site.DisplaceNode(0, "cube", {0, 0.02f, 0}));
    ASSERT_TRUE(site.Raycast({cubeTop + glm::vec3(0, 5, 0), {0, -1, 0}}, 20, hit));
    EXPECT_NEAR(hit.Point.y, cubeTop.y + 0.02f, 1e-4f);
    EXPECT_FALSE(site.DisplaceNode(0, "nothing", {1, 0, 0}));

    const uint32_t seed = testing::TestSeed(3);
    SCOPED_TRACE(testing::ReplayNote(seed));
    std::mt19937_64 rng(seed);
    const auto moved = site.DisplaceRandomNodes(0, 5, 0.003f, 0.03f, rng);
    ASSERT_EQ(moved.size(), 2u);  // only two nodes carry meshes
    EXPECT_NE(moved[0].Node, moved[1].Node);
    for (const auto& m : moved) {
        EXPECT_GE(glm::length(m.OffsetM), 0.003f - 1e-6f);
        EXPECT_LE(glm::length(m.OffsetM), 0.03f + 1e-6f);
    }
    EXPECT_EQ(site.Displacements().size(), 3u);
    // Lifted off the ground altogether, nothing stands there.
    ASSERT_TRUE(site.DisplaceNode(0, "post", {0, 1, 0}));
    EXPECT_FALSE(site.GroundFootprint(0, 0.01f));
}

TEST(SimulatedSite, RefusesWhatIsNoModel) {
    Platform platform;
    platform.Log.SetPrinting(false);
    SimulatedSite site(platform);
    std::string error;
    EXPECT_EQ(site.AddModel({1, 2, 3}, {}, 0.1f, true, error), -1);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(site.ModelCount(), 0);
}

}  // namespace
}  // namespace tommerly::engine
