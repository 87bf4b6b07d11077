#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/gl_context.h"
#include "engine/platform/platform.h"
#include "engine/render/gl_backend.h"
#include "engine/render/texture.h"
#include "engine/scene/world.h"

namespace tommerly::engine::testing {

// A world drawn by the GL backend into an offscreen framebuffer. Skips (with the reason) only when no GL
// context can be made at all.
class GlFixture : public ::testing::Test {
  protected:
    static constexpr int W = 390, H = 844;

    // One context for the whole test program, made on first use and kept to the end: the GL driver then
    // stays loaded, and what it keeps for itself is not taken for a leak of ours.
    static GlContext* SharedContext(std::string& error) {
        static std::string why;
        static GlContext* context = GlContext::CreateOffscreen(W, H, why).release();
        error = why;
        return context;
    }

    void SetUp() override {
        std::string error;
        gl = SharedContext(error);
        if (!gl) GTEST_SKIP() << "no GL context can be made here: " << error;
        gl->MakeCurrent();
        platform.Log.SetPrinting(false);
        platform.PackageFolder = TOMMERLY_ASSETS_DIR;
        platform.Screen.Width = W;
        platform.Screen.Height = H;
        world = std::make_unique<World>(platform);
        backend = std::make_unique<GlBackend>(platform, gl->IsGles(), true);
        drawing = backend->Attach(*world);
        logged = platform.Log.Listen([this](const std::string& m, const std::string&, LogLevel level) {
            if (level != LogLevel::Info) problems += m + "\n";
        });
    }
    void TearDown() override {
        drawing.Reset();
        world.reset();
        backend.reset();
    }

    // Steps one frame and reads it back.
    const Texture& Draw() {
        world->Step(1.0f / 60);
        EXPECT_TRUE(backend->ReadPixels(frame));
        return frame;
    }
    // The colour at (x, y) counted from the top-left corner, 0..255 a channel.
    glm::ivec4 At(int x, int y) const {
        const size_t i = (size_t(y) * size_t(frame.Width) + size_t(x)) * 4;
        return {frame.Pixels[i], frame.Pixels[i + 1], frame.Pixels[i + 2], frame.Pixels[i + 3]};
    }
    static bool Near(glm::ivec4 got, glm::vec4 want, int tolerance = 3) {
        for (int c = 0; c < 3; ++c)
            if (std::abs(got[c] - int(std::lround(want[c] * 255))) > tolerance) return false;
        return true;
    }

    Platform platform;
    GlContext* gl = nullptr;
    std::unique_ptr<World> world;
    std::unique_ptr<GlBackend> backend;
    Subscription drawing, logged;
    Texture frame;
    std::string problems;
};

}  // namespace tommerly::engine::testing
