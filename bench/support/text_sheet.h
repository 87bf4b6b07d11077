#pragma once

#include <memory>

#include "engine/platform/platform.h"
#include "engine/render/render_backend.h"
#include "engine/scene/world.h"

namespace tommerly::engine {
class GlContext;
}

namespace tommerly::bench {

// The bare UI frame the screens are measured against: a full sheet of text (the shared sheet with eyebrows,
// cards and labels in all three faces) on a 1170 × 2532 screen, with nothing changing between frames. Drawn
// with GL when a context can be had and asked for, else with the null backend.
struct TextSheet {
    static constexpr int Width = 1170;
    static constexpr int Height = 2532;

    engine::Platform platform;
    std::unique_ptr<engine::GlContext> gl;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::RenderBackend> backend;

    explicit TextSheet(bool withGl);
    ~TextSheet();
    // One frame of the loop: updates, then the draw.
    void Step();
};

}  // namespace tommerly::bench
