/*
 * Packs glyph bitmaps left to right on shelves in one texture, beginning beside a small opaque
 * block used for flat fills. Callers take a place from Allocate, then pass the pixels to Write,
 * and compare Generation in between, because Allocate may grow or wipe the texture. Changed rows
 * gather in a dirty range until ClearDirty.
 */
#include "engine/ui/glyph_atlas.h"

#include <algorithm>
#include <cstring>

namespace tommerly::engine {

namespace {
constexpr int kGap = 1;
constexpr int kWhite = 4;
}  // namespace

GlyphAtlas::GlyphAtlas(int width, int height) {
    Reset(width, height);
}

GlyphAtlas& GlyphAtlas::Shared() {
    static GlyphAtlas atlas;
    return atlas;
}

void GlyphAtlas::Reset(int width, int height) {
    _picture = engine::Texture(width, height);
    for (size_t i = 0; i < _picture.Pixels.size(); i += 4)
        _picture.Pixels[i] = _picture.Pixels[i + 1] = _picture.Pixels[i + 2] = 255;
    for (int y = 0; y < kWhite; ++y)
        for (int x = 0; x < kWhite; ++x)
            _picture.Pixels[(size_t(y) * width + x) * 4 + 3] = 255;
    // Sample the middle of the block so that filtering never reaches its edge.
    _whiteUv = Uv({kWhite / 2, kWhite / 2});
    _shelfX = kWhite + kGap;
    _shelfY = 0;
    _shelfH = kWhite;
    _dirtyLo = 0;
    _dirtyHi = height;
    ++_generation;
    _picture.MarkChanged();
}

// On a fresh atlas 1024 wide, a 10 × 14 glyph goes to (5, 0), the next one starts at x = 16, and
// the following shelf at y = 15 if nothing taller joins the first.
bool GlyphAtlas::Allocate(int w, int h, glm::ivec2& at) {
    const int W = _picture.Width, H = _picture.Height;
    if (w + kGap > W || h + kGap > H) return false;
    if (_shelfX + w + kGap > W) {
        _shelfY += _shelfH + kGap;
        _shelfX = 0;
        _shelfH = 0;
    }
    if (_shelfY + h + kGap > H) {
        if (!_grown) {
            // Grow downward once, keeping what is there (glyph positions stay valid, their uvs do not).
            engine::Texture bigger(W, H * 2);
            for (size_t i = 0; i < bigger.Pixels.size(); i += 4)
                bigger.Pixels[i] = bigger.Pixels[i + 1] = bigger.Pixels[i + 2] = 255;
            // The width is unchanged, so rows keep their byte offsets and one copy is enough.
            std::memcpy(bigger.Pixels.data(), _picture.Pixels.data(), _picture.Pixels.size());
            const int shelfY = _shelfY, shelfX = _shelfX, shelfH = _shelfH;
            _picture = std::move(bigger);
            _grown = true;
            // Uvs are fractions of the size, so every cached glyph must be looked up again.
            ++_generation;
            _whiteUv = Uv({kWhite / 2, kWhite / 2});
            _shelfY = shelfY, _shelfX = shelfX, _shelfH = shelfH;
            _dirtyLo = 0;
            _dirtyHi = _picture.Height;
            _picture.MarkChanged();
            return Allocate(w, h, at);
        }
        // `_grown` stays set, so the atlas keeps its doubled height and from now on starts over
        // when full.
        Reset(W, H);
        if (_shelfX + w + kGap > W) return false;
    }
    at = {_shelfX, _shelfY};
    _shelfX += w + kGap;
    _shelfH = std::max(_shelfH, h);
    return true;
}

void GlyphAtlas::Write(glm::ivec2 at, int w, int h, const uint8_t* coverage, int pitch) {
    const int W = _picture.Width;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            _picture.Pixels[(size_t(at.y + y) * W + at.x + x) * 4 + 3] = coverage[size_t(y) * pitch + x];
    _dirtyLo = std::min(_dirtyLo, at.y);
    _dirtyHi = std::max(_dirtyHi, at.y + h);
    _picture.MarkChanged();
}

}  // namespace tommerly::engine
