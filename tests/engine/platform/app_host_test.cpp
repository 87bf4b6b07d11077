#include "engine/platform/app_host.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/render_backend.h"
#include "engine/render/texture.h"
#include "engine/scene/world.h"

namespace tommerly::engine {
namespace {

struct HostedWorld {
    Platform platform;
    std::unique_ptr<World> world;
    HostedWorld() {
        platform.Log.SetPrinting(false);
        world = std::make_unique<World>(platform);
        auto* cam = world->CreateObject("cam")->AddComponent<Camera>();
        cam->BackgroundColor = {1, 0.5f, 0, 1};
    }
};

TEST(AppHost, HeadlessRunsItsFramesOffscreenAndWritesPictures) {
    HostedWorld w;
    HostOptions o;
    o.Headless = true;
    o.Frames = 5;
    o.Paced = false;
    o.Width = 200;
    o.Height = 400;
    long before = -1, after = -1;
    {
        AppHost host(w.platform, *w.world, o);
        host.Open();
        if (!host.DrawsPixels()) GTEST_SKIP() << "no GL context can be made here";
        EXPECT_TRUE(host.Headless());
        EXPECT_EQ(w.platform.Screen.Width, 200);
        host.BeforeFrame = [&](long f) { before = f; };
        host.AfterFrame = [&](long f) { after = f; };
        const auto path = std::filesystem::path(::testing::TempDir()) / "host-frame.png";
        host.CaptureNextFrame(path.string());
        EXPECT_EQ(host.Run(), 5);
        EXPECT_FALSE(host.Frame()) << "the frame count is reached";
        EXPECT_EQ(w.world->Time().FrameCount, 5);
        EXPECT_FLOAT_EQ(w.world->Time().DeltaTime, 1.0f / 60);
        EXPECT_EQ(host.Backend().Stats().Cameras, 1);
        std::string error;
        auto picture = Texture::Load(path.string(), error);
        ASSERT_TRUE(picture) << error;
        EXPECT_EQ(picture->Width, 200);
        EXPECT_EQ(picture->Pixels[0], 255);
        EXPECT_NEAR(picture->Pixels[1], 128, 2);
        std::filesystem::remove(path);
    }
    EXPECT_EQ(before, 4);
    EXPECT_EQ(after, 4);
}

// Offscreen nothing shows a frame, so nothing would wait for its drawing: a driver that falls behind would
// keep every frame's queued commands (and their memory) and each frame's time would leave its drawing out.
// The host finishes each frame's drawing before the frame ends.
TEST(AppHost, AnOffscreenFrameIsFinishedWhenItEnds) {
    HostedWorld w;
    HostOptions o;
    o.Headless = true;
    o.Frames = 3;
    o.Paced = false;
    AppHost host(w.platform, *w.world, o);
    host.Open();
    if (!host.DrawsPixels()) GTEST_SKIP() << "no GL context can be made here";
    std::vector<GLsync> fences;
    // A fence after all of the frame's drawing, before the host ends the frame.
    host.AfterFrame = [&](long) { fences.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)); };
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(host.Frame());
        ASSERT_EQ(fences.size(), size_t(frame + 1));
        // No flush asked for and no time given: only work already done counts as done.
        EXPECT_EQ(glClientWaitSync(fences.back(), 0, 0), GLenum(GL_ALREADY_SIGNALED))
            << "the frame's drawing was left queued";
    }
    for (GLsync f : fences)
        glDeleteSync(f);
}

TEST(AppHost, WithoutRenderingItDrawsNothingAndSaysSoWhenAskedForAPicture) {
    HostedWorld w;
    std::vector<std::string> errors;
    auto sub = w.platform.Log.Listen([&](const std::string& m, const std::string&, LogLevel l) {
        if (l == LogLevel::Error) errors.push_back(m);
    });
    HostOptions o;
    o.Render = false;
    o.Frames = 2;
    o.Paced = false;
    AppHost host(w.platform, *w.world, o);
    host.Open();
    EXPECT_TRUE(host.Headless());
    EXPECT_FALSE(host.DrawsPixels());
    EXPECT_EQ(host.Run(), 2);
    EXPECT_EQ(host.Backend().Stats().Cameras, 1) << "the null backend still walks the scene";
    EXPECT_FALSE(host.CaptureNow(::testing::TempDir() + "/never.png"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("nothing is drawn"), std::string::npos);
}

TEST(AppHost, HeadlessTheBackgroundIsOnlySaidAndTheRunGoesOn) {
    HostedWorld w;
    std::vector<std::string> lines;
    auto sub = w.platform.Log.Listen(
        [&](const std::string& m, const std::string&, LogLevel) { lines.push_back(m); });
    int moved = 0;
    auto watching = w.platform.MovedToBackground().Subscribe([&] { ++moved; });
    HostOptions o;
    o.Render = false;
    o.Frames = 3;
    o.Paced = false;
    {
        AppHost host(w.platform, *w.world, o);
        host.Open();
        lines.clear();
        EXPECT_EQ(w.platform.MoveToBackground(), std::nullopt);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0],
                  "[Tommerly] headless: would minimise the window now (the app goes to the background)");
        EXPECT_EQ(moved, 1);
        EXPECT_EQ(host.Run(), 3) << "the app keeps running";
    }
    // Once the host is gone the platform no longer reaches it.
    lines.clear();
    EXPECT_EQ(w.platform.MoveToBackground(), std::nullopt);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(w.platform.BackgroundRequests(), 2);
}

}  // namespace
}  // namespace tommerly::engine
