#pragma once

#include "engine/scene/component.h"

namespace tommerly::engine {

// Lays its object's active children one under another, top-down, and gives its object the height they
// need: the lowest child's bottom (a child with an advance reaches to its top plus that advance) plus
// `BottomMargin`, at least `MinHeight`. Only children anchored at the top edge (not stretched) are laid
// (the primitives' top-left convention); children stretched vertically, anchored elsewhere or marked with
// `LayoutElement::IgnoreLayout` are left alone, as are inactive and destroyed ones. The children keep their
// x and width. The object's own height is its `SizeDelta.y`, so it should be anchored at one height (a
// scroll content across the top edge). Layout happens when asked, not every frame.
class VerticalStack : public Component {
  public:
    float Padding = 0;       // above the first child, when arranging
    float Spacing = 0;       // between a child and the next, unless the child sets its own advance
    float BottomMargin = 0;  // under the lowest child
    float MinHeight = 0;
    // Off: the children stay where they were put and only the height follows them.
    bool Arrange = true;

    // Places the children (when arranging) and sets the height; returns the height.
    float Layout();
};

}  // namespace tommerly::engine
