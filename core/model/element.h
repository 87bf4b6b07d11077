#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/model/spec.h"

namespace tommerly::core {

// One building element of the model. Shared by reference and never changed after loading. Coordinates and
// sizes are file millimetres in the model file's axes, y up.
struct Element {
    int32_t Id = 0;
    std::string Node;
    std::string Kind;  // "wall", "opening", "truss", "roof" carry meaning; other kinds are allowed
    std::string LabelNo;
    std::string Name;
    std::string Layer;
    std::string Material;
    // Absent and empty differ for the self-check, which only looks at elements that state their extents.
    std::optional<std::vector<double>> DimsMm;
    std::vector<double> CentreMm;
    std::vector<double> MinMm;
    std::vector<double> MaxMm;
    std::optional<tommerly::core::Spec> Spec;
};

using ElementPtr = std::shared_ptr<const Element>;

}  // namespace tommerly::core
