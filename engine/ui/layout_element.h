#pragma once

#include <optional>

#include "engine/scene/component.h"

namespace tommerly::engine {

// What a child tells the vertical stack it sits in.
class LayoutElement : public Component {
  public:
    // The room it takes in the column, from its top edge to the next child's top edge; unset: its own
    // height plus the stack's spacing.
    std::optional<float> Advance;
    // Placed by hand: the stack neither moves it nor counts it.
    bool IgnoreLayout = false;
};

}  // namespace tommerly::engine
