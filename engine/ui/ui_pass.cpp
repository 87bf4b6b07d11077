#include "engine/ui/ui_pass.h"

#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/outline.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"

namespace tommerly::engine {

namespace {

void EmitGraphic(Graphic& g, UiDrawList& list, const UiRect& rect, float scale, const UiRect& clip) {
    UiEmit e{list, rect.Scaled(scale), scale, clip.Scaled(scale)};
    if (auto* o = g.Object().GetComponent<Outline>(); o && o->Enabled()) {
        const glm::vec2 d = o->EffectDistance * scale;
        e.Tinted = true;
        e.Tint = o->EffectColor;
        for (glm::vec2 k : {glm::vec2(1, 1), glm::vec2(-1, 1), glm::vec2(1, -1), glm::vec2(-1, -1)}) {
            e.Offset = d * k;
            g.Emit(e);
        }
        e.Tinted = false;
        e.Offset = glm::vec2(0);
    }
    g.Emit(e);
}

void Visit(const GameObject& o, const UiRect& parent, const UiRect& clip, float scale, UiDrawList& list) {
    if (o.IsDestroyed() || !o.ActiveSelf()) return;
    const auto* rt = o.GetComponent<RectTransform>();
    const UiRect rect = rt ? rt->RectIn(parent) : parent;
    UiRect inner = clip;
    if (auto* m = o.GetComponent<RectMask>(); m && m->Enabled()) inner = clip.Intersect(rect);
    if (inner.Empty()) return;
    if (auto* g = o.GetComponent<Graphic>(); g && g->Enabled()) EmitGraphic(*g, list, rect, scale, inner);
    for (const auto& ch : o.Children())
        Visit(*ch, rect, inner, scale, list);
}

}  // namespace

const UiDrawList& UiPass::Build(const World& world) {
    Canvas::All(world, _canvases);
    auto emitAll = [&] {
        _list.Clear();
        for (Canvas* c : _canvases) {
            const float scale = c->ScaleFactor();
            const UiRect rect = c->Rect();
            const GameObject& root = c->Object();
            if (auto* g = root.GetComponent<Graphic>(); g && g->Enabled())
                EmitGraphic(*g, _list, rect, scale, rect);
            for (const auto& ch : root.Children())
                Visit(*ch, rect, rect, scale, _list);
        }
    };
    // A glyph rasterised on the way may grow the atlas or start it over; what was emitted before it then
    // points at places that no longer hold it. Once more, everything is laid out against the atlas as it is
    // now (a frame that alone needs more than a whole atlas draws as it came).
    const uint64_t generation = GlyphAtlas::Shared().Generation();
    emitAll();
    if (GlyphAtlas::Shared().Generation() != generation) emitAll();
    return _list;
}

}  // namespace tommerly::engine
