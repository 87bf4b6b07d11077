#include "app/shell/scene_bootstrap.h"

#include <gtest/gtest.h>

#include "app/model/element_bundle.h"
#include "app/model/element_picker.h"
#include "app/shell/app_root.h"
#include "app/support/app_harness.h"
#include "app/work/model_loader.h"
#include "engine/ar/xr_origin.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/scene/game_object.h"

namespace tommerly::app {
namespace {

TEST(SceneBootstrap, BuildsTheGraphOnceAndSwitchesTheRootOn) {
    testing::AppHarness h;
    h.Boot();
    app::SceneBootstrap::Boot(*h.World);  // a second boot builds nothing
    ASSERT_EQ(h.World->Roots().size(), 1u);
    engine::GameObject* root = h.World->Roots()[0].get();
    EXPECT_EQ(root->Name(), "Tommerly");
    EXPECT_TRUE(root->ActiveSelf());
    EXPECT_TRUE(root->KeepAcrossLoads());
    EXPECT_TRUE(h.Logged("[Tommerly] scene built in code — no scene file needed", engine::LogLevel::Info));

    // Components in the order they were added.
    const auto& comps = root->Components();
    ASSERT_GE(comps.size(), 4u);
    EXPECT_NE(dynamic_cast<AppRoot*>(comps[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<ElementBundle*>(comps[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<ModelLoader*>(comps[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<ElementPicker*>(comps[3].get()), nullptr);

    std::vector<std::string> children;
    for (const auto& c : root->Children())
        children.push_back(c->Name());
    EXPECT_EQ(children, (std::vector<std::string>{"AR Session", "XR Origin", "Sun", "UI"}));
    engine::GameObject* cam =
        root->FindChild("XR Origin")->FindChild("Camera Offset")->FindChild("AR Camera");
    ASSERT_NE(cam, nullptr);
    auto* camera = cam->GetComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::Main(*h.World), camera);
    EXPECT_FLOAT_EQ(camera->NearClipPlane, 0.05f);
    EXPECT_FLOAT_EQ(camera->FarClipPlane, 200);
    EXPECT_FLOAT_EQ(camera->BackgroundColor.g, 0.086f);
    EXPECT_EQ(root->FindChild("XR Origin")->GetComponent<engine::XrOrigin>()->Camera, camera);
    EXPECT_EQ(root->GetComponent<ElementPicker>()->Cam(), camera);
    EXPECT_EQ(root->GetComponent<ModelLoader>()->Picker, root->GetComponent<ElementPicker>());

    // The sun shines down and away: Euler (50, −30, 0) tilts its forward axis below the horizon.
    auto* sun = root->FindChild("Sun");
    EXPECT_FLOAT_EQ(sun->GetComponent<engine::Light>()->Intensity, 1.2f);
    const glm::vec3 f = sun->GetTransform().Forward();
    EXPECT_NEAR(f.y, -std::sin(glm::radians(50.0f)), 1e-5f);
    EXPECT_NEAR(f.x, std::cos(glm::radians(50.0f)) * std::sin(glm::radians(-30.0f)), 1e-5f);
}

}  // namespace
}  // namespace tommerly::app
