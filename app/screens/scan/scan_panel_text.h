#pragma once

#include <string>
#include <vector>

#include "app/placement/scan_flow.h"

namespace tommerly::app {

// What the scan panel says and offers in each state of the scan: a title, a line under it and the buttons
// in their order.
struct ScanPanelText {
    std::string Title;
    std::string Line;
    std::vector<std::string> Buttons;

    static constexpr const char* Accept = "Bruk denne";
    static constexpr const char* More = "Skann mer";
    static constexpr const char* TwoPoints = "To punkter i stedet";
    static constexpr const char* Cancel = "Avbryt";

    // `progress` is the flow's progress line, `refusal` the last refused fit's sentence (empty when none).
    static ScanPanelText For(ScanFlow::State state, const std::string& progress, const std::string& refusal,
                             const std::string& found, bool halfTurnOpen);
};

}  // namespace tommerly::app
