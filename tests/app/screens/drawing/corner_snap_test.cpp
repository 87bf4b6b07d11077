/*
 * Checks snapping a hit point to a mesh vertex, first on bare vertex lists with a matrix, then
 * through scene objects whose mesh must be looked up. Both ways give a point and a distance, and
 * with nothing to snap to the hit comes back unchanged at distance 0.
 */
#include "app/screens/drawing/corner_snap.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::app {
namespace {

TEST(CornerSnap, TheNearestVertexInWorldSpaceFirstOneWinsATie) {
    const std::vector<glm::vec3> box{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    // Scales first, then moves: vertex (1, 0, 0) becomes (2, 0, 0) and lands at (12, 0, 0), so a
    // hit at x = 12.1 is 0.1 away.
    const glm::mat4 moved = glm::translate(glm::mat4(1), {10, 0, 0}) * glm::scale(glm::mat4(1), glm::vec3(2));
    struct Case {
        glm::mat4 toWorld;
        glm::vec3 hit;
        glm::vec3 point;
        float distance;
    } cases[] = {
        {glm::mat4(1), {0.1f, 0.2f, 0}, {0, 0, 0}, glm::length(glm::vec3(0.1f, 0.2f, 0))},
        {glm::mat4(1), {0.9f, 0.9f, 0.3f}, {1, 1, 0}, glm::length(glm::vec3(0.1f, 0.1f, 0.3f))},
        {glm::mat4(1), {0.5f, 0, 0}, {0, 0, 0}, 0.5f},  // halfway: the first vertex
        {moved, {12.1f, 0, 0}, {12, 0, 0}, 0.1f},       // vertices are compared where they stand
        {moved, {10, 2, 0}, {10, 2, 0}, 0},
    };
    for (const Case& c : cases) {
        const CornerSnap s = CornerSnap::Nearest(box, c.toWorld, c.hit);
        // Measures the gap between the two points, so rounding in the transform does not fail the
        // case.
        EXPECT_NEAR(glm::length(s.Point - c.point), 0, 1e-5f) << c.hit.x << ", " << c.hit.y;
        EXPECT_NEAR(s.DistanceM, c.distance, 1e-5f);
    }
    // The hit is away from the origin, so a zeroed result could not pass for the unchanged point.
    const CornerSnap none = CornerSnap::Nearest({}, glm::mat4(1), {3, 4, 5});
    EXPECT_EQ(none.Point, glm::vec3(3, 4, 5));
    EXPECT_EQ(none.DistanceM, 0);
}

TEST(CornerSnap, TheMeshOfTheHitObjectOrOfItsNearestAncestor) {
    engine::Platform platform;
    engine::World world(platform);
    engine::GameObject* part = world.CreateObject("Part");
    part->GetTransform().SetLocalPosition({5, 0, 0});
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->Vertices = {{0, 0, 0}, {1, 0, 0}};
    part->AddComponent<engine::MeshFilter>()->Mesh = mesh;
    engine::GameObject* collider = part->CreateChild("Collider");

    // The collider has no mesh of its own, so its parent's is used. The parent stands at x = 5,
    // which puts the vertices at 5 and 6; a hit at 5.8 is nearer to 6.
    EXPECT_EQ(CornerSnap::NearestOnHit(collider->GetTransform(), {5.8f, 0.1f, 0}).Point, glm::vec3(6, 0, 0));
    EXPECT_EQ(CornerSnap::NearestOnHit(part->GetTransform(), {5.1f, 0, 0}).Point, glm::vec3(5, 0, 0));

    // No readable vertices, or no mesh anywhere up the tree: the hit stays where it was.
    mesh->IsReadable = false;
    const CornerSnap unreadable = CornerSnap::NearestOnHit(collider->GetTransform(), {5.8f, 0.1f, 0});
    EXPECT_EQ(unreadable.Point, glm::vec3(5.8f, 0.1f, 0));
    EXPECT_EQ(unreadable.DistanceM, 0);
    engine::GameObject* alone = world.CreateObject("Alone");
    EXPECT_EQ(CornerSnap::NearestOnHit(alone->GetTransform(), {1, 2, 3}).Point, glm::vec3(1, 2, 3));
}

}  // namespace
}  // namespace tommerly::app
