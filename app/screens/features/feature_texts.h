#pragma once

#include <optional>
#include <string>

namespace tommerly::core {
struct ChecklistItem;
struct TilvalgOption;
}  // namespace tommerly::core

namespace tommerly::app {

// The texts the feature tabs build from records, kept apart from the screens so they can be read in tests.
class FeatureTexts {
  public:
    // A deviation in whole millimetres: "+3 mm", "−3 mm" (U+2212), "0 mm". The sign follows the value as
    // shown, so −0.4 mm reads "0 mm" and never "−0 mm".
    static std::string Signed(double mm);
    // A checklist point's detail line: its instrument, else its tolerance "±10 mm"; then "foto kreves" and
    // "komponert" where they apply, joined by " · ".
    static std::string DetailLine(const core::ChecklistItem& item);
    // An option's price basis in the price settings: "fast sum", "% av grunnpris", "kr per m²" …
    static std::string PriceBasis(const core::TilvalgOption& option);
};

}  // namespace tommerly::app
