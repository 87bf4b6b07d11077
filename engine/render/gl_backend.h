#pragma once

#include <memory>

#include "engine/render/render_backend.h"

namespace tommerly::engine {

class Platform;

// Draws with OpenGL 3.3 core (or OpenGL ES 3.0): every camera in depth order with its clear settings, its
// culling mask, the renderers' materials and the first directional light, then the UI pass on top. Meshes,
// pictures and programs are made on first use and kept until their source goes away or changes. A GL
// context must be current on this thread for the whole life of the backend. Offscreen, it draws into a
// framebuffer of its own the size of the platform screen (the headless path); otherwise into the window.
class GlBackend : public RenderBackend {
  public:
    GlBackend(Platform& platform, bool gles, bool offscreen);
    ~GlBackend() override;

    // Makes ready what the first frame draws with (the UI pass's program), so that frame does not wait for
    // its compile. Logs nothing, so it may run on another thread than the one that draws (the context
    // current there, nothing else using this backend meanwhile); a failure is reported at the first use.
    void Prepare();

    void DrawFrame(World& world) override;
    bool DrawsPixels() const override { return true; }
    bool ReadPixels(Texture& out) override;
    bool Settled() const override;

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace tommerly::engine
