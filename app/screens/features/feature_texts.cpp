#include "app/screens/features/feature_texts.h"

#include <fmt/format.h>

#include <cmath>

#include "core/checking/tolerances.h"
#include "core/checklists/checklist_item.h"
#include "core/common/invariant_number.h"
#include "core/pricing/tilvalg.h"
#include "core/pricing/tilvalg_option.h"

namespace tommerly::app {

std::string FeatureTexts::Signed(double mm) {
    // The digits are made from the absolute value first and the sign is chosen afterwards: -2.6
    // gives "3", then "−3 mm". NaN leaves early, since it would fail `mm > 0` and get a minus.
    const std::string digits = core::InvariantNumber::Fixed(std::fabs(mm), 0);
    if (digits == "0" || std::isnan(mm)) return digits + " mm";
    return (mm > 0 ? "+" : "\u2212") + digits + " mm";
}

std::string FeatureTexts::DetailLine(const core::ChecklistItem& item) {
    std::string line;
    if (item.InstrumentNo && !item.InstrumentNo->empty()) {
        line = *item.InstrumentNo;
    } else if (item.ToleranceKey && !item.ToleranceKey->empty()) {
        // An unknown key leaves the line empty, and the first joined part then gets no separator.
        // A point with an instrument never shows its tolerance here.
        if (const core::Tol* tol = core::Tolerances::Get(*item.ToleranceKey))
            line = "±" + core::InvariantNumber::Fixed(tol->PlusMinusMm, 0) + " mm";
    }
    const auto join = [&line](const char* part) { line += (line.empty() ? "" : " · ") + std::string(part); };
    if (item.PhotoRequired) join("foto kreves");
    if (item.Source == core::Source::Komponert) join("komponert");
    return line;
}

std::string FeatureTexts::PriceBasis(const core::TilvalgOption& option) {
    switch (option.Kind) {
        case core::PriceKind::Fast:
            return "fast sum";
        case core::PriceKind::Prosent:
            return "% av " +
                   (option.PercentOfGroupId.empty() ? std::string("grunnpris") : option.PercentOfGroupId);
        case core::PriceKind::PerEnhet:
            return "kr per " + core::Tilvalg::PerUnitFor(option.Quantity);
    }
    return "";
}

}  // namespace tommerly::app
