/*
 * Draws flat fills as quads with both uv corners on the atlas's white point, and finds a graphic's
 * rectangle on its own object.
 */
#include "engine/ui/graphic.h"

#include "engine/scene/game_object.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/rect_transform.h"

namespace tommerly::engine {

void UiEmit::Fill(glm::vec2 lo, glm::vec2 hi, glm::vec4 color) {
    const glm::vec2 w = GlyphAtlas::Shared().WhiteUv();
    Quad(lo, hi, w, w, color);
}

RectTransform* Graphic::Rect() const {
    return Object().GetComponent<RectTransform>();
}

}  // namespace tommerly::engine
