#include "app/screens/drawing/drawing_mode.h"

#include <gtest/gtest.h>

#include "app/placement/placement_flow.h"
#include "app/screens/drawing/drawing_commands.h"
#include "app/screens/home/home_ui.h"
#include "app/shell/app_root.h"
#include "app/support/screen_harness.h"
#include "engine/ar/simulated_ar_device.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene/game_object.h"

namespace tommerly::app {
namespace {

using Step = PlacementFlow::Step;

class DrawingModeTest : public ::testing::Test {
  protected:
    DrawingModeTest() : device(screen.Platform, 11) {
        screen.Platform.PackageFolder = TOMMERLY_ASSETS_DIR;
        screen.Platform.Ar = &device;
        app = &screen.Boot();
        drawing = screen.World->FindComponent<DrawingMode>(true);
        flow = screen.World->FindComponent<PlacementFlow>(true);
        home = screen.World->FindComponent<HomeUi>(true);
        EXPECT_TRUE(screen.RunUntil([&] { return flow->Current() == Step::FirstCorner; }));
    }
    ~DrawingModeTest() override { screen.World.reset(); }

    testing::ScreenHarness screen;
    engine::SimulatedArDevice device;
    AppRoot* app = nullptr;
    DrawingMode* drawing = nullptr;
    PlacementFlow* flow = nullptr;
    HomeUi* home = nullptr;
};

TEST_F(DrawingModeTest, Diag) {
    ASSERT_TRUE(screen.Tap("Linbakken 15"));
    EXPECT_TRUE(drawing->IsOn());
    const auto& v = drawing->View();
    std::printf("view yaw %f pitch %f dist %f pivot %f %f %f\n", v.Yaw, v.Pitch, v.Distance, v.Pivot.x,
                v.Pivot.y, v.Pivot.z);
    auto p = drawing->DrawCamera()->GetTransform().Position();
    std::printf("cam %f %f %f\n", p.x, p.y, p.z);
    std::vector<engine::MeshFilter*> fs;
    app->ModelRoot()->GetComponentsInChildren<engine::MeshFilter>(fs, true);
    for (glm::vec3 c : {glm::vec3(0), glm::vec3(-10, 0, 8)}) {
        float best = 1e9;
        glm::vec3 at(0);
        std::string name;
        for (auto* f : fs) {
            for (auto v : f->Mesh->Vertices) {
                glm::vec3 w = f->GetTransform().TransformPoint(v);
                float d = glm::length(w - c);
                if (d < best) {
                    best = d;
                    at = w;
                    name = f->Object().Name();
                }
            }
        }
        std::printf("nearest to %f %f %f: %f at %f %f %f in %s\n", c.x, c.y, c.z, best, at.x, at.y, at.z,
                    name.c_str());
        auto px = DrawingCommands::PixelOf(*screen.World, c);
        ASSERT_TRUE(px);
        std::printf("pixel %f %f\n", px->x, px->y);
        drawing->StartPicking();
        drawing->TapAt(*px);
        if (drawing->Aimed())
            std::printf("aimed %f %f %f\n", drawing->Aimed()->x, drawing->Aimed()->y, drawing->Aimed()->z);
        std::printf("%s\n", drawing->PickText().c_str());
        drawing->StopPicking();
        drawing->Enter();
        for (float dy = -12; dy <= 12; dy += 2) {
            std::string row;
            for (float dx = -12; dx <= 12; dx += 2) {
                drawing->StartPicking();
                drawing->TapAt(*px + glm::vec2(dx, dy) * 2.0f);
                char ch = '.';
                if (!drawing->Aimed())
                    ch = ' ';
                else if (glm::length(*drawing->Aimed() - c) < 0.001f)
                    ch = '#';
                if (ch == '.' && dy == 0)
                    std::printf("at %f: %f %f %f\n", dx, drawing->Aimed()->x, drawing->Aimed()->y,
                                drawing->Aimed()->z);
                row += ch;
                drawing->StopPicking();
                drawing->Enter();
            }
            std::printf("%s\n", row.c_str());
        }
    }
}

}  // namespace
}  // namespace tommerly::app
