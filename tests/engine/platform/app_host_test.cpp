#include "engine/platform/app_host.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "engine/platform/gl_context_start.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/render_backend.h"
#include "engine/render/texture.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace tommerly::engine {
namespace {

// The world is held by pointer so that printing can be switched off before it is built. Being
// declared after the platform, it is also destroyed before it.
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
    // Declared outside the block because the host's callbacks write to them by reference and they
    // are read after the host is gone.
    long before = -1, after = -1;
    {
        AppHost host(w.platform, *w.world, o);
        host.Open();
        // The skip leaves the whole test, so the checks after the block are not reached either.
        if (!host.DrawsPixels()) GTEST_SKIP() << "no GL context can be made here";
        EXPECT_TRUE(host.Headless());
        EXPECT_EQ(w.platform.Screen.Width, 200);
        host.BeforeFrame = [&](long f) { before = f; };
        host.AfterFrame = [&](long f) { after = f; };
        const auto path = std::filesystem::path(::testing::TempDir()) / "host-frame.png";
        // Asked for before Run, so the picture is written during the run and can be loaded
        // afterwards.
        host.CaptureNextFrame(path.string());
        EXPECT_EQ(host.Run(), 5);
        EXPECT_FALSE(host.Frame()) << "the frame count is reached";
        EXPECT_EQ(w.world->Time().FrameCount, 5);
        // The step is a fixed 1/60 s although the frames are not paced, so game time does not
        // depend on how fast the machine runs.
        EXPECT_FLOAT_EQ(w.world->Time().DeltaTime, 1.0f / 60);
        EXPECT_EQ(host.Backend().Stats().Cameras, 1);
        std::string error;
        auto picture = Texture::Load(path.string(), error);
        ASSERT_TRUE(picture) << error;
        EXPECT_EQ(picture->Width, 200);
        EXPECT_EQ(picture->Pixels[0], 255);
        // The scene has nothing but the camera, so the first pixel is background. Its green is 0.5
        // * 255 = 127.5, which may round either way.
        EXPECT_NEAR(picture->Pixels[1], 128, 2);
        std::filesystem::remove(path);
    }
    // Frames are numbered from 0, so the last of five is 4.
    EXPECT_EQ(before, 4);
    EXPECT_EQ(after, 4);
}

// Headless with GL, the offscreen context and the UI pass's program are made on a thread of their own while
// the program builds its scene: what is built before `Open` already sees the screen's size, and the frames
// then draw with that context, the UI included, with nothing to report. A run with a window, or without
// GL, begins nothing early.
TEST(AppHost, AContextBegunBesideTheStartDrawsTheSceneAndTheUi) {
    for (const auto& [headless, render] : {std::pair{false, true}, std::pair{true, false}}) {
        Platform p;
        HostOptions o;
        o.Headless = headless;
        o.Render = render;
        EXPECT_EQ(AppHost::StartOffscreen(p, o), nullptr) << "headless " << headless << ", render " << render;
    }
    HostedWorld w;
    std::string problems;
    auto listening = w.platform.Log.Listen([&](const std::string& m, const std::string&, LogLevel level) {
        if (level != LogLevel::Info) problems += m + "\n";
    });
    HostOptions o;
    o.Headless = true;
    o.Frames = 2;
    o.Paced = false;
    o.Width = 200;
    o.Height = 400;
    auto started = AppHost::StartOffscreen(w.platform, o);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(w.platform.Screen.Width, 200);
    EXPECT_EQ(w.platform.Screen.Height, 400);
    // Meanwhile: a canvas with a green square over the whole screen, in front of the camera's orange.
    GameObject* canvas = w.world->CreateObject("UI");
    canvas->AddComponent<Canvas>();
    auto* rt = canvas->CreateChild("square")->AddComponent<RectTransform>();
    rt->AnchorMin = {0, 0};
    rt->AnchorMax = {1, 1};
    rt->SizeDelta = {0, 0};
    rt->Object().AddComponent<Image>()->Color = {0, 1, 0, 1};
    AppHost host(w.platform, *w.world, o);
    EXPECT_TRUE(host.Headless()) << "known before the context is taken";
    host.Open(std::move(started));
    if (!host.DrawsPixels()) GTEST_SKIP() << "no GL context can be made here";
    const auto path = std::filesystem::path(::testing::TempDir()) / "host-begun-frame.png";
    host.CaptureNextFrame(path.string());
    EXPECT_EQ(host.Run(), 2);
    std::string error;
    auto picture = Texture::Load(path.string(), error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->Width, 200);
    for (const size_t at : {size_t(0), picture->Pixels.size() / 2 & ~size_t(3), picture->Pixels.size() - 4}) {
        EXPECT_EQ(picture->Pixels[at], 0) << at;
        EXPECT_EQ(picture->Pixels[at + 1], 255) << at;
        EXPECT_EQ(picture->Pixels[at + 2], 0) << at;
    }
    EXPECT_EQ(problems, "");
    std::filesystem::remove(path);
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
    // The count also shows that opening and running without rendering logged no errors; the
    // refused capture gave the one there is.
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
        // Drops what was logged while opening, so the single line expected below comes from the
        // request.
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
    // Counts the request made under the host and the one made after it was destroyed.
    EXPECT_EQ(w.platform.BackgroundRequests(), 2);
}

}  // namespace
}  // namespace tommerly::engine
