#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/checklists/method.h"
#include "core/checklists/source.h"

namespace tommerly::core {

// One control point of a checklist.
struct ChecklistItem {
    std::string Id;  // phase id, point and short key, e.g. "bunnsvill.fukt"
    std::string TextNo;
    core::Method Method = core::Method::Ar;
    core::Source Source = core::Source::Komponert;
    std::optional<std::string> ToleranceKey;  // a row of the tolerance table
    std::optional<std::string> InstrumentNo;
    bool PhotoRequired = false;  // a photo must be attached before the point can close
    std::optional<std::string> SourceNote;
    // Model features the point relies on; stored for later use, read by no rule.
    std::vector<std::string> DependsOn;
};

}  // namespace tommerly::core
