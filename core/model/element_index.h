#pragma once

#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/model/element.h"

namespace tommerly::core {

// How many elements state a size, how many of those agree with their geometry, and the worst disagreement
// (mm).
struct SelfCheckResult {
    int Stated = 0;
    int Agreeing = 0;
    double Worst = 0;
};

// All elements of one model, in file order, with lookups. Built once and never changed.
class ElementIndex {
  public:
    // Throws std::invalid_argument when an element is missing or two elements share an id.
    explicit ElementIndex(std::vector<ElementPtr> elements);

    const std::vector<ElementPtr>& All() const { return _all; }
    ElementPtr ById(int32_t id) const;

    // Every element when `kind` is empty; otherwise those whose kind matches exactly (case-sensitive), in
    // file order. Lazy: the view reads the index as it is walked.
    auto OfKind(std::string_view kind = {}) const {
        return _all | std::views::filter(
                          [k = std::string(kind)](const ElementPtr& e) { return k.empty() || e->Kind == k; });
    }

    // The distinct kinds, in ascending ordinal text order.
    std::vector<std::string> Kinds() const;

    static std::optional<double> SpecifiedWidthMm(const Element* e);
    static std::optional<double> SpecifiedHeightMm(const Element* e);
    static double MeasuredLongestMm(const Element* e);

    // Compares stated sizes with measured extents, ignoring orientation. Throws std::invalid_argument when an
    // element that states a size carries fewer than two measured extents.
    SelfCheckResult SelfCheck(double tolMm) const;

  private:
    std::vector<ElementPtr> _all;
    std::unordered_map<int32_t, ElementPtr> _byId;
};

}  // namespace tommerly::core
