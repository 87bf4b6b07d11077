#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/element.h"

namespace tommerly::core {
class ElementIndex;
}

namespace tommerly::app {

// One step of the ladder from a selected element up to its storey.
struct Rung {
    std::string Kind;               // scope key: "element", "apning", "vegg", "rom", "etasje"
    std::optional<std::string> Id;  // scope id
    std::string Label;
    std::string Note;
    bool Dead = false;  // shown, but cannot be chosen
};

// One standard inspection question of a scope. Its text is also its item id in the observation log.
struct Q {
    std::string Text;
    std::optional<std::string> Req;  // the requirement as tolerance text
    std::string How;
};

// The rules of the scope ladder: which scopes an element belongs to, how they read, and the questions asked
// at each. Pure: the sheet that shows them is `ScopeUi`.
class ScopeLadder {
  public:
    // The questions of a scope key in asking order; empty for a key without questions.
    static const std::vector<Q>& Questions(std::string_view kind);
    // The element itself, its opening, its wall element (dead when it is in none), its room and its storey.
    // `index` (may be null) tells the storey.
    static std::vector<Rung> LadderFor(const core::ElementPtr& e, const core::ElementIndex* index);

    // The wall element's number from an element name such as "Vegg_12_stender_3"; absent when it has none.
    static std::optional<std::string> WallOf(std::string_view name);
    // 1 or 2, from where the element's vertical centre sits between the lowest and highest of the model.
    static int StoreyOf(const core::Element& e, const core::ElementIndex* index);
    // "2400 × 198 × 48 mm": whole millimetres, halves to even, zero and negative sizes left out.
    static std::string DimsOf(const core::Element& e);
    // Underscores as spaces, trimmed.
    static std::string Pretty(std::string_view s);
    // The short label in the ladder's left column.
    static std::string RungLabel(std::string_view kind);
    // The item id of question `index` of a scope; empty outside its questions.
    static std::string ItemId(std::string_view kind, int index);
};

}  // namespace tommerly::app
