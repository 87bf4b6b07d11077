#include "app/model/element_picker.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "app/model/element_bundle.h"
#include "app/support/app_harness.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/null_backend.h"
#include "engine/render/primitives.h"
#include "engine/render/static_geometry.h"
#include "engine/scene/game_object.h"

namespace tommerly::app {
namespace {

// A camera at the origin looking along +z at boxes laid out in metres (the model root is scaled like the real
// one).
class PickerTest : public ::testing::Test {
  protected:
    PickerTest() {
        root = h.World->CreateObject("Tommerly");
        bundle = root->AddComponent<ElementBundle>();
        camObj = h.World->CreateObject("AR Camera");
        cam = camObj->AddComponent<engine::Camera>();
        picker = root->AddComponent<ElementPicker>(cam);
        model = root->CreateChild("Model");
    }
    // Element `id` of `kind` as a box centred at `m` metres with size `size` metres.
    void Box(int id, const char* kind, glm::vec3 m, glm::vec3 size) {
        elements += std::string(elements.empty() ? "" : ",") + "{\"id\":" + std::to_string(id) +
                    ",\"kind\":\"" + kind + "\",\"centre_mm\":[" + std::to_string(-m.x * 1000) + "," +
                    std::to_string(m.y * 1000) + "," + std::to_string(m.z * 1000) + "]}";
        engine::GameObject* o = model->CreateChild("e" + std::to_string(id));
        auto* f = o->AddComponent<engine::MeshFilter>();
        f->Mesh = std::make_shared<engine::Mesh>();
        const glm::vec3 c = m * 10.0f, half = size * 5.0f;  // model units
        f->Mesh->Vertices = {c - half, c + half};
        f->Mesh->RecalculateBounds();
        o->AddComponent<engine::MeshRenderer>();
    }
    void Finish() {
        bundle->Load("[" + elements + "]");
        bundle->Attach(model->GetTransform());
        model->GetTransform().SetLocalScale(glm::vec3(0.1f));
        picker->BuildColliders(model->GetTransform());
        picker->SelectionChanged.Add(
            [this](core::ElementPtr e, engine::Transform*) { changes.push_back(e->Id); });
    }
    int CurrentId() const { return picker->Current() ? picker->Current()->Id : -1; }

    testing::AppHarness h;
    engine::GameObject *root, *camObj, *model;
    engine::Camera* cam;
    ElementBundle* bundle;
    ElementPicker* picker;
    std::string elements;
    std::vector<int> changes;
    std::shared_ptr<engine::Material> material =
        std::make_shared<engine::Material>("wood", engine::shaders::Lit);
};

TEST_F(PickerTest, SwitchesOnlyAfterSixFramesInARow) {
    Box(1, "wall", {0, 0, 5}, {1, 1, 0.2f});
    Box(2, "wall", {3, 0, 5}, {1, 1, 0.2f});
    Finish();
    h.Frames(5);
    EXPECT_EQ(CurrentId(), -1);
    h.Frames(1);
    EXPECT_EQ(CurrentId(), 1);
    EXPECT_EQ(changes, (std::vector<int>{1}));
    h.Frames(10);
    EXPECT_EQ(changes.size(), 1u) << "the same element again raises nothing";

    // Alternating between two elements never switches.
    const glm::quat toTwo = glm::quatLookAtLH(glm::normalize(glm::vec3(3, 0, 5)), glm::vec3(0, 1, 0));
    for (int i = 0; i < 20; ++i) {
        camObj->GetTransform().SetLocalRotation(i % 2 ? toTwo : glm::quat(1, 0, 0, 0));
        h.Frames(1);
    }
    EXPECT_EQ(CurrentId(), 1);
    // Looking away keeps the selection.
    camObj->GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
    h.Frames(10);
    EXPECT_EQ(CurrentId(), 1);
    camObj->GetTransform().SetLocalRotation(toTwo);
    h.Frames(6);
    EXPECT_EQ(CurrentId(), 2);
    EXPECT_EQ(changes, (std::vector<int>{1, 2}));
}

// Drawn merged (as the loaded model is), the model picks as before, and a layer switched off or an element
// painted in another colour changes only what is drawn.
TEST_F(PickerTest, PicksOnAMergedModelWithLayersAndHighlights) {
    engine::NullBackend backend;
    auto drawing = backend.Attach(*h.World);
    auto solid = [&](int id, const char* kind, glm::vec3 m, glm::vec3 size) {
        Box(id, kind, m, size);
        engine::GameObject* o = model->Children().back().get();
        // A real box mesh of the same extent, so there are triangles to merge.
        auto mesh = std::make_shared<engine::Mesh>(*engine::Primitives::BoxMesh());
        for (auto& v : mesh->Vertices)
            v = m * 10.0f + v * size * 10.0f;
        mesh->RecalculateBounds();
        o->GetComponent<engine::MeshFilter>()->Mesh = mesh;
        o->GetComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
    };
    solid(1, "wall", {0, 0, 5}, {1, 1, 0.2f});
    solid(2, "wall", {3, 0, 5}, {1, 1, 0.2f});
    solid(3, "roof", {-3, 0, 5}, {1, 1, 0.2f});
    model->AddComponent<engine::StaticGeometry>();
    Finish();
    h.Frames(6);
    EXPECT_EQ(CurrentId(), 1);
    EXPECT_EQ(backend.Stats().MergedDraws, 1);
    EXPECT_EQ(backend.Stats().MeshDraws, 1) << "three elements, one material, one draw";

    // A highlight on the selected element and a layer switched off.
    auto yellow = std::make_shared<engine::Material>("highlight", engine::shaders::Unlit);
    bundle->TransformFor(1)->Object().GetComponent<engine::MeshRenderer>()->SetSharedMaterial(yellow);
    bundle->TransformFor(3)->Object().GetComponent<engine::MeshRenderer>()->SetEnabled(false);
    h.Frames(1);
    EXPECT_EQ(backend.Stats().MeshDraws, 2) << "the rest merged, the highlight alone";
    EXPECT_EQ(backend.Stats().MergedDraws, 1);
    const glm::quat toTwo = glm::quatLookAtLH(glm::normalize(glm::vec3(3, 0, 5)), glm::vec3(0, 1, 0));
    camObj->GetTransform().SetLocalRotation(toTwo);
    h.Frames(6);
    EXPECT_EQ(CurrentId(), 2) << "picking goes by colliders, whatever is drawn how";
    EXPECT_EQ(changes, (std::vector<int>{1, 2}));
}

TEST_F(PickerTest, AnOpeningBehindAStudWins) {
    Box(1, "wall", {0, 0, 4}, {0.05f, 3, 0.2f});  // a stud right in front
    Box(2, "opening", {0, 0, 4.3f}, {1.2f, 1.2f, 0.2f});
    Finish();
    EXPECT_EQ(picker->Cast({h.Platform.Screen.Width / 2.0f, h.Platform.Screen.Height / 2.0f}).first->Id, 2);
}

TEST_F(PickerTest, TheRingFindsAnElementBesideTheMiddle) {
    // Nothing under the middle; an element covers the point 44 px to the left.
    const float w = static_cast<float>(h.Platform.Screen.Width),
                hh = static_cast<float>(h.Platform.Screen.Height);
    const engine::Ray left = cam->ScreenPointToRay({w / 2 - 44, hh / 2});
    const glm::vec3 at = left.GetPoint(5);
    Box(1, "wall", at, {0.02f, 0.02f, 0.02f});
    Finish();
    EXPECT_EQ(picker->Cast({w / 2, hh / 2}).first, nullptr);
    EXPECT_EQ(picker->Sample().first->Id, 1);
}

TEST_F(PickerTest, MirroredMeshesGetTheirColliderOnAHitChild) {
    Box(1, "wall", {0, 0, 5}, {1, 1, 0.2f});
    engine::GameObject* mesh = model->FindChild("e1");
    mesh->GetTransform().SetLocalScale({-1, 1, 1});  // its bounds stay where they were: the box is symmetric
    Finish();
    engine::GameObject* hit = mesh->FindChild("Hit");
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->GetTransform().LocalScale(), glm::vec3(-1, 1, 1));
    EXPECT_EQ(mesh->GetComponent<engine::BoxCollider>(), nullptr);
    h.Frames(6);
    EXPECT_EQ(CurrentId(), 1) << "the Hit child leads to the mesh's element";
}

}  // namespace
}  // namespace tommerly::app
