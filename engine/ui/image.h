#pragma once

#include "engine/ui/graphic.h"

namespace tommerly::engine {

// A rectangle filled with its colour.
class Image : public Graphic {
  public:
    void Emit(UiEmit& e) override { e.Fill(e.RectPx.Min, e.RectPx.Max, Color); }
};

}  // namespace tommerly::engine
