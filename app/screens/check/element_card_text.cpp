/*
 * Builds the texts of one element's card as plain strings from what the caller passes in: title,
 * size, origin with tolerance, and priced options. The functions hold no state and do not call
 * each other, so they can be called in any order. Missing data shortens a text or gives a fallback
 * rather than an error.
 */
#include "app/screens/check/element_card_text.h"

#include <algorithm>
#include <functional>

#include "app/screens/check/check_number_format.h"
#include "core/common/device_culture.h"
#include "core/pricing/tilvalg.h"

namespace tommerly::app {

namespace {

constexpr const char* Times = " \u00D7 ";

}  // namespace

std::string ElementCardText::Title(const core::Element& e) {
    if (e.Spec && !e.Spec->Family.empty()) return e.Spec->Family;
    return e.LabelNo;
}

std::string ElementCardText::SizeLine(const core::Element& e, std::optional<double> widthMm,
                                      std::optional<double> heightMm) {
    // One specified measure alone is not used: the size then comes wholly from the model, not from
    // a mix of the two sources.
    if (widthMm && heightMm)
        return CheckNumberFormat::Double(*widthMm) + Times + CheckNumberFormat::Double(*heightMm);
    std::vector<double> dims = e.DimsMm.value_or(std::vector<double>{});
    // Sorts a copy, so the element keeps its own order; {48, 3600, 198} gives 3600 and 198, and
    // the smallest is dropped.
    std::sort(dims.begin(), dims.end(), std::greater<>());
    if (dims.empty()) return "\u2014";
    if (dims.size() == 1) return CheckNumberFormat::Double(dims[0]);
    return CheckNumberFormat::Double(dims[0]) + Times + CheckNumberFormat::Double(dims[1]);
}

std::string ElementCardText::FactsLine(const std::optional<std::string>& source, const core::Tol* tol) {
    std::string line = source ? "fra leverandør" : "målt i modellen";
    if (tol) line += " · toleranse ±" + CheckNumberFormat::Double(tol->PlusMinusMm) + " mm · " + tol->HowNo;
    return line;
}

std::string ElementCardText::PriceLine(const core::PriceList* prices, const core::Element* e,
                                       const std::vector<std::string>& chosen) {
    if (!prices || !e || chosen.empty()) return {};
    std::string text;
    for (const core::QuoteLine& l : core::Tilvalg::ForElement(prices, e, chosen)) {
        // A label containing "m²" is replaced whole by "m² brutto"; other labels follow the number
        // unchanged.
        const std::string quantity =
            l.QuantityLabelNo.find("m²") != std::string::npos
                ? core::DeviceCulture::UpTo(l.QuantityValue, 1) + " m² brutto"
                : core::DeviceCulture::UpTo(l.QuantityValue, 1) + " " + l.QuantityLabelNo;
        if (!text.empty()) text += '\n';
        text += CheckNumberFormat::Money(l.AmountExMva) + " \u2014 " + l.LabelNo + " (" + quantity + ")";
    }
    return text;
}

}  // namespace tommerly::app
