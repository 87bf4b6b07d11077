/*
 * Turns anchors, pivot and size into rectangles by starting from the canvas's rectangle and
 * letting each element on the way down place itself in the one before. Nothing is cached, so a
 * changed field shows in the next query.
 */
#include "engine/ui/rect_transform.h"

#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"

namespace tommerly::engine {

// The inverse of `OffsetMin` and `OffsetMax`: with pivot 0.5, offsets 10 and -10 give a size delta
// of -20 and a position of 10 - 10 = 0.
void RectTransform::SetOffsets(glm::vec2 offsetMin, glm::vec2 offsetMax) {
    SizeDelta = offsetMax - offsetMin;
    AnchoredPosition = offsetMin + SizeDelta * Pivot;
}

void RectTransform::Stretch() {
    AnchorMin = glm::vec2(0);
    AnchorMax = glm::vec2(1);
    AnchoredPosition = glm::vec2(0);
    SizeDelta = glm::vec2(0);
}

void RectTransform::AnchorAt(glm::vec2 point) {
    AnchorMin = AnchorMax = Pivot = point;
}

UiRect RectTransform::RectIn(const UiRect& parent) const {
    const glm::vec2 ps = parent.Size();
    const glm::vec2 lo = parent.Min + AnchorMin * ps;
    const glm::vec2 hi = parent.Min + AnchorMax * ps;
    return {lo + OffsetMin(), hi + OffsetMax()};
}

Canvas* RectTransform::GetCanvas() const {
    for (GameObject* o = &Object(); o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>()) return c;
    return nullptr;
}

UiRect RectTransform::CanvasRect() const {
    // The chain from the canvas down to this element, applied top-down.
    const RectTransform* chain[64];
    int n = 0;
    const Canvas* canvas = nullptr;
    for (GameObject* o = &Object(); o; o = o->Parent()) {
        // Tested before the transform is collected, because the canvas object's own rectangle is
        // already the starting one.
        if ((canvas = o->GetComponent<Canvas>())) break;
        if (auto* rt = o->GetComponent<RectTransform>(); rt && n < 64) chain[n++] = rt;
    }
    if (!canvas) return {};
    UiRect r = canvas->Rect();
    for (int i = n - 1; i >= 0; --i)
        r = chain[i]->RectIn(r);
    return r;
}

}  // namespace tommerly::engine
