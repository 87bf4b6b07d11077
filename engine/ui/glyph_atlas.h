#pragma once

#include <glm/glm.hpp>

#include <cstdint>

#include "engine/render/texture.h"

namespace tommerly::engine {

// One picture that holds every rasterised glyph of every font (white, coverage in alpha) and a white block
// for flat fills, so that a screen of text and rectangles draws in one call. Glyphs are packed on shelves;
// a full atlas grows once, then starts over (`Generation` changes and every cached glyph must be made again).
class GlyphAtlas {
  public:
    explicit GlyphAtlas(int width = 1024, int height = 1024);

    // The atlas the UI draws with. Main thread only.
    static GlyphAtlas& Shared();

    const engine::Texture& Picture() const { return _picture; }
    glm::vec2 WhiteUv() const { return _whiteUv; }
    uint64_t Generation() const { return _generation; }

    // Finds room for w × h pixels (plus a gap); false when even a fresh atlas is too small.
    bool Allocate(int w, int h, glm::ivec2& at);
    // Copies coverage (one byte a pixel, `pitch` bytes a row) into the atlas at `at`.
    void Write(glm::ivec2 at, int w, int h, const uint8_t* coverage, int pitch);
    glm::vec2 Uv(glm::ivec2 px) const { return glm::vec2(px) / glm::vec2(_picture.Width, _picture.Height); }

    // Rows changed since the backend last uploaded (empty when lo >= hi).
    int DirtyLo() const { return _dirtyLo; }
    int DirtyHi() const { return _dirtyHi; }
    void ClearDirty() { _dirtyLo = _picture.Height, _dirtyHi = 0; }

  private:
    void Reset(int width, int height);

    engine::Texture _picture;
    glm::vec2 _whiteUv{0};
    int _shelfX = 0, _shelfY = 0, _shelfH = 0;
    int _dirtyLo = 0, _dirtyHi = 0;
    uint64_t _generation = 0;
    bool _grown = false;
};

}  // namespace tommerly::engine
