#pragma once

#include <optional>
#include <string>

namespace tommerly::core {

// One row of the tolerance table. Rows are shared by every caller and never change.
struct Tol {
    std::string Key;
    std::string LabelNo;
    double PlusMinusMm = 0;
    // The gauge length the tolerance holds over; absent for a flat tolerance.
    std::optional<double> OverMm;
    std::string HowNo;  // the instrument or method used to measure it
    // Whether the app's own reading is good enough to decide the check.
    bool AppCanAdjudicate = false;

    // The tolerance scaled linearly to the length actually measured over.
    double AllowedAt(double measuredOverMm) const {
        if (OverMm && *OverMm > 0) return PlusMinusMm * (measuredOverMm / *OverMm);
        return PlusMinusMm;
    }
};

}  // namespace tommerly::core
