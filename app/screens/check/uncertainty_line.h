#pragma once

#include <string>

namespace tommerly::app {

// The top bar's placement uncertainty at the selected element: "ikke plassert" without a placement
// (a negative value), otherwise "±{0:F0} mm", marked as too large above 60 mm.
struct UncertaintyLine {
    static constexpr float TooLargeAboveMm = 60;

    std::string Text;
    bool TooLarge = false;

    static UncertaintyLine For(float confidenceMm);
};

}  // namespace tommerly::app
