#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/checking/tol.h"
#include "core/model/element.h"
#include "core/pricing/price_list.h"

namespace tommerly::app {

// The lines of the check screen's element card for one element.
class ElementCardText {
  public:
    // The element's family, else its label, else empty.
    static std::string Title(const core::Element& e);
    // "width × height" when both are specified, otherwise the element's two largest model dimensions,
    // largest first (one when it has only one, "—" when it has none).
    static std::string SizeLine(const core::Element& e, std::optional<double> widthMm,
                                std::optional<double> heightMm);
    // Where the size comes from ("fra leverandør" with a source, else "målt i modellen"), then the
    // tolerance and how to measure it when the element's kind has one.
    static std::string FactsLine(const std::optional<std::string>& source, const core::Tol* tol);
    // What the chosen per-unit options cost on the element, one line each; empty without a price list or
    // without chosen options.
    static std::string PriceLine(const core::PriceList* prices, const core::Element* e,
                                 const std::vector<std::string>& chosen);
};

}  // namespace tommerly::app
