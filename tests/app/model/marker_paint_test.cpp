/*
 * Checks that painting a marker puts a new unlit material on its renderer, with the asked colour
 * stored both as Color and as the baseColorFactor vector. Two spheres with the same name and
 * colour are painted, so a material shared between equal markers would show up at once. A null
 * object and an object with no renderer must pass through without effect.
 */
#include "app/model/marker_paint.h"

#include <gtest/gtest.h>

#include "engine/platform/platform.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/scene/world.h"

namespace tommerly::app {
namespace {

using engine::GameObject;

TEST(MarkerPaint, GivesEveryMarkerAFreshUnlitMaterial) {
    engine::Platform platform;
    platform.Log.SetPrinting(false);
    engine::World world(platform);
    GameObject* root = world.CreateObject("markers");
    GameObject* a = engine::Primitives::CreateSphere(*root, "PickDot");
    GameObject* b = engine::Primitives::CreateSphere(*root, "PickDot");
    const glm::vec4 orange{1, 0.69f, 0.125f, 1};
    MarkerPaint::Paint(a, orange);
    MarkerPaint::Paint(b, orange);
    auto ma = a->GetComponent<engine::MeshRenderer>()->SharedMaterial();
    auto mb = b->GetComponent<engine::MeshRenderer>()->SharedMaterial();
    ASSERT_TRUE(ma && mb);
    EXPECT_NE(ma, mb);
    EXPECT_EQ(ma->Name, "Helper");
    EXPECT_EQ(ma->Shader, engine::shaders::Unlit);
    EXPECT_EQ(ma->Color, orange);
    EXPECT_EQ(ma->Vectors.at("baseColorFactor"), orange);
    ma->Color = {0, 1, 0, 1};
    EXPECT_EQ(mb->Color, orange) << "changing one leaves the other";
    // The variable ma still owns the first material, so its address cannot be reused and a
    // differing pointer proves a new one.
    MarkerPaint::Paint(a, orange);
    EXPECT_NE(a->GetComponent<engine::MeshRenderer>()->SharedMaterial(), ma) << "a fresh one on every call";
    MarkerPaint::Paint(nullptr, orange);
    MarkerPaint::Paint(root, orange);  // no renderer: nothing happens
    EXPECT_FALSE(root->GetComponent<engine::MeshRenderer>());
}

}  // namespace
}  // namespace tommerly::app
