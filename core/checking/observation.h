#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/checking/verdict.h"
#include "core/common/date_time_offset.h"

namespace tommerly::core {

// One verdict given on site: on a model element (Scope absent) or on one question of a scope such as an
// opening, wall, room or storey (Scope present). Filled once when recorded or read, then only read.
struct Observation {
    int32_t ElementId = 0;  // 0 for scoped observations
    core::Verdict Verdict = core::Verdict::None;
    std::optional<double> MeasuredMm;
    std::optional<std::string> Note;  // trimmed; absent when blank
    std::optional<std::string> Who;   // the signed-in person's name, or "meg"
    DateTimeOffset At;                // device local time with its offset
    std::optional<std::string> ModelVersion;
    std::optional<std::string> Scope;
    std::optional<std::string> ScopeId;
    std::optional<std::string> ItemId;

    // Scope + ":" + ScopeId + "|" + ItemId with absent parts as empty text; absent for element observations.
    std::optional<std::string> ScopeKey() const;
};

using ObservationPtr = std::shared_ptr<const Observation>;

}  // namespace tommerly::core
