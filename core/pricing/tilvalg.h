#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/common/date_time_offset.h"
#include "core/model/element.h"
#include "core/model/element_index.h"
#include "core/org/principal.h"
#include "core/org/showcase.h"
#include "core/pricing/price_list.h"
#include "core/pricing/quantity.h"
#include "core/pricing/quote.h"

namespace tommerly::core {

// Which options a principal may see, the quantities a model gives, and pricing chosen options into a quote.
// Amounts are exact decimals; model measurements are millimetres as doubles.
class Tilvalg {
  public:
    // The options of `list` that `p` may see on house `s`, in list order: staff see all, customers and guests
    // only the guest-visible ones (and, when the house names them, only those). Nothing for a principal who
    // may not look at the house or configure options, or for a list of another firm.
    static std::vector<const TilvalgOption*> VisibleTo(const PrincipalPtr& p, const Showcase* s,
                                                       const PriceList* list, const DateTimeOffset& now);

    // Wall and roof area (m², one decimal, ties to even; absent when zero) and window and door counts.
    static Quantities QuantitiesFrom(const ElementIndex* index);
    // What one element adds to a quantity; absent when it adds nothing.
    static std::optional<double> ContributionOf(const Element* e, Quantity q);
    // One element's face area in m², two decimals, ties to even.
    static std::optional<double> ElevationAreaM2(const Element* e);
    static std::string LabelFor(Quantity q);
    // The unit word after "per": one of the thing counted ("vindu", "dør"); the area words as they are.
    static std::string PerUnitFor(Quantity q);

    // Throws std::invalid_argument "list" when `list` is null. Ids naming no option and standard options
    // give no line; an id given twice gives two. Percentages come after the other lines, in order, each
    // on the base price or on the lines of its group so far.
    static Quote Build(const PriceList* list, const std::vector<std::string>& chosenIds,
                       const Quantities* quantities, const DateTimeOffset& now);
    // A fixed or per-unit line; `q` may be null (no quantities known).
    static QuoteLine LineFor(const TilvalgOption& o, const Quantities* q);
    // What the chosen per-unit options cost on one element.
    static std::vector<QuoteLine> ForElement(const PriceList* list, const Element* e,
                                             const std::vector<std::string>& chosenIds);
};

}  // namespace tommerly::core
