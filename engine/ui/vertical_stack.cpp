#include "engine/ui/vertical_stack.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/rect_transform.h"

namespace tommerly::engine {

float VerticalStack::Layout() {
    float y = Arrange ? Padding : 0;  // the next child's top edge, measured downward from our top edge
    float lowest = y;
    for (const auto& child : Object().Children()) {
        if (child->IsDestroyed() || !child->ActiveSelf()) continue;
        auto* rt = child->GetComponent<RectTransform>();
        if (!rt || rt->AnchorMin.y != 1 || rt->AnchorMax.y != 1) continue;
        const auto* element = child->GetComponent<LayoutElement>();
        if (element && element->IgnoreLayout) continue;
        const float height = rt->SizeDelta.y;
        // Distance below our top edge of the child's top edge (anchored positions grow upward).
        float top = -(rt->AnchoredPosition.y + height * (1 - rt->Pivot.y));
        if (Arrange) {
            top = y;
            rt->AnchoredPosition.y = -top - height * (1 - rt->Pivot.y);
        }
        const bool hasAdvance = element && element->Advance;
        const float extent = hasAdvance ? *element->Advance : height;
        lowest = std::max(lowest, top + extent);
        y = top + (hasAdvance ? *element->Advance : height + Spacing);
    }
    const float h = std::max(MinHeight, lowest + BottomMargin);
    if (auto* own = Object().GetComponent<RectTransform>()) own->SizeDelta.y = h;
    return h;
}

}  // namespace tommerly::engine
