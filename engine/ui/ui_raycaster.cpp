/*
 * Walks the canvases in the order Canvas::All gives and each tree parent first, overwriting the
 * hit on the way, so the last match is the topmost. Masks cut off whole subtrees, and comparisons
 * are made in canvas units.
 */
#include "engine/ui/ui_raycaster.h"

#include <vector>

#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"

namespace tommerly::engine {

namespace {
void Visit(const GameObject& o, const UiRect& parent, const UiRect& clip, glm::vec2 p, Graphic*& hit) {
    if (o.IsDestroyed() || !o.ActiveSelf()) return;
    const auto* rt = o.GetComponent<RectTransform>();
    const UiRect rect = rt ? rt->RectIn(parent) : parent;
    UiRect inner = clip;
    if (auto* m = o.GetComponent<RectMask>(); m && m->Enabled()) inner = clip.Intersect(rect);
    // Everything below is clipped at least as tightly, so nothing there can be hit either.
    if (!inner.Contains(p)) return;
    // Set before the children are visited, so a child that also holds the point replaces its
    // parent.
    if (auto* g = o.GetComponent<Graphic>(); g && g->Enabled() && g->RaycastTarget && rect.Contains(p))
        hit = g;
    for (const auto& ch : o.Children())
        Visit(*ch, rect, inner, p, hit);
}
}  // namespace

Graphic* UiRaycaster::Raycast(const World& world, glm::vec2 pixel) {
    std::vector<Canvas*> canvases;
    Canvas::All(world, canvases);
    Graphic* hit = nullptr;
    for (Canvas* c : canvases) {
        const auto* caster = c->Object().GetComponent<GraphicRaycaster>();
        if (!caster || !caster->Enabled()) continue;
        const float s = c->ScaleFactor();
        // At scale 2, pixel (200, 100) becomes the canvas point (100, 50).
        const glm::vec2 p = pixel / s;
        const UiRect rect = c->Rect();
        Graphic* h = nullptr;
        const GameObject& root = c->Object();
        if (auto* g = root.GetComponent<Graphic>(); g && g->Enabled() && g->RaycastTarget && rect.Contains(p))
            h = g;
        // The starting clip is practically unbounded: masks narrow it, the canvas rectangle does
        // not.
        for (const auto& ch : root.Children())
            Visit(*ch, rect, UiRect{{-1e30f, -1e30f}, {1e30f, 1e30f}}, p, h);
        // A canvas without a hit leaves the one from an earlier canvas standing.
        if (h) hit = h;
    }
    return hit;
}

}  // namespace tommerly::engine
