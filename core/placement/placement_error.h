#pragma once

namespace tommerly::core {

// The predicted uncertainty of a two-tap placement at some distance from the anchor points.
struct PlacementError {
    double YawDeg = 0;        // the turn error
    double LeverM = 0;        // the sideways error the turn error makes at that distance
    double TranslationM = 0;  // the error of the midpoint of two taps
    double TotalM = 0;        // both together
};

}  // namespace tommerly::core
