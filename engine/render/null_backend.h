#pragma once

#include <vector>

#include "engine/render/render_backend.h"
#include "engine/ui/ui_pass.h"

namespace tommerly::engine {

// Draws nothing, and says so (`DrawsPixels` is false, `ReadPixels` fails), but walks the scene and builds
// the UI draw list exactly as the GL backend does, so its counts are the draw calls a frame would make.
class NullBackend : public RenderBackend {
  public:
    void DrawFrame(World& world) override;
    bool DrawsPixels() const override { return false; }
    bool ReadPixels(Texture&) override { return false; }

    const UiDrawList& UiList() const { return _ui.List(); }

  private:
    std::vector<Camera*> _cameras;
    DrawList _draws;
    UiPass _ui;
};

}  // namespace tommerly::engine
