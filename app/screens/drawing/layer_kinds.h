#pragma once

#include <array>
#include <string_view>

#include "core/model/element.h"

namespace tommerly::app {

// The element kinds the layers sheet turns on and off, in the sheet's order.
struct LayerKind {
    std::string_view Key;  // the kind as the element list spells it
    std::string_view Label;
};

class LayerKinds {
  public:
    static constexpr std::string_view Other = "other";
    static constexpr std::array<LayerKind, 5> All{{{"wall", "Vegger"},
                                                   {"truss", "Takstoler"},
                                                   {"opening", "Åpninger"},
                                                   {"roof", "Tak"},
                                                   {Other, "Annet"}}};

    // The kind a part of the model belongs to: its element's kind, or "other" for a part without an element
    // or an element without a kind. A kind that is none of the five is never hidden by the sheet.
    static std::string_view KindOf(const core::Element* e) {
        return e && !e->Kind.empty() ? std::string_view(e->Kind) : Other;
    }
};

}  // namespace tommerly::app
