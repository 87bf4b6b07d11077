#pragma once

#include <memory>

#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace tommerly::engine {

// A picture stretched over its rectangle and multiplied by its colour; draws nothing without a picture.
class RawImage : public Graphic {
  public:
    std::shared_ptr<engine::Texture> Texture;
    UiRect UvRect{{0, 0}, {1, 1}};  // part of the picture shown, rows from the top

    void Emit(UiEmit& e) override {
        if (!Texture || Texture->Width <= 0) return;
        e.Quad(e.RectPx.Min, e.RectPx.Max, UvRect.Min, UvRect.Max, Color, Texture.get());
    }
};

}  // namespace tommerly::engine
