#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/app_host.h"
#include "engine/platform/platform.h"
#include "engine/platform/side_pane.h"
#include "engine/render/camera.h"
#include "engine/render/pixel_painter.h"
#include "engine/render/texture.h"
#include "engine/scene/world.h"

namespace tommerly::engine {
namespace {

struct GreenPane : SidePane {
    void Paint(Texture& into) override {
        ++Painted;
        PixelPainter(into).Fill({0, 1, 0, 1});
    }
    void Click(glm::vec2, glm::ivec2) override {}
    int Painted = 0;
};

// A headless picture carries the side pane beside the phone's screen only when asked; the phone's screen
// itself is the same picture either way.
TEST(AppHostSidePane, HeadlessPicturesCarryThePaneOnlyWhenAsked) {
    for (const bool asked : {false, true}) {
        Platform platform;
        platform.Log.SetPrinting(false);
        World world(platform);
        world.CreateObject("cam")->AddComponent<Camera>()->BackgroundColor = {1, 0.5f, 0, 1};
        HostOptions o;
        o.Headless = true;
        o.Frames = 2;
        o.Paced = false;
        o.Width = 200;
        o.Height = 400;
        o.SidePaneShare = 0.5f;
        o.SidePaneInPictures = asked;
        GreenPane pane;
        AppHost host(platform, world, o);
        host.Open();
        if (!host.DrawsPixels()) GTEST_SKIP() << "no GL context can be made here";
        host.SetSidePane(&pane);
        EXPECT_EQ(platform.Screen.Width, 200) << "the phone's screen keeps its width";
        const auto path = std::filesystem::path(::testing::TempDir()) / "side-pane.png";
        host.CaptureNextFrame(path.string());
        host.Run();
        std::string error;
        auto picture = Texture::Load(path.string(), error);
        ASSERT_TRUE(picture) << error;
        std::filesystem::remove(path);
        EXPECT_EQ(picture->Width, asked ? 300 : 200);
        EXPECT_EQ(picture->Height, 400);
        EXPECT_EQ(pane.Painted, asked ? 1 : 0) << "painted for the picture, not for every headless frame";
        const auto at = [&](int x, int y) { return &picture->Pixels[(size_t(y) * picture->Width + x) * 4]; };
        EXPECT_EQ(at(10, 10)[0], 255) << "the phone's screen, left";
        EXPECT_NEAR(at(10, 10)[1], 128, 2);
        if (asked) {
            EXPECT_EQ(at(250, 10)[0], 0) << "the pane, right";
            EXPECT_EQ(at(250, 10)[1], 255);
        }
    }
}

}  // namespace
}  // namespace tommerly::engine
