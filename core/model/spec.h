#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tommerly::core {

// An element's specified sizes, in millimetres. Zero in the file means "not stated" for every number but the
// sill, which is always taken as stated.
struct Spec {
    std::string Family;  // "Vindu" or "Dør" for openings
    // Absent and empty are different: an element with an empty size array still takes part in the self-check.
    std::optional<std::vector<double>> Size;  // [width, height]
    std::optional<double> Length;
    std::optional<double> Thickness;
    std::optional<double> Cc;
    std::optional<double> Count;
    std::optional<double> Height;
    std::optional<double> Sill;
    std::string Type;
    std::string Mark;
};

}  // namespace tommerly::core
