#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/checklists/answer.h"
#include "core/common/date_time_offset.h"

namespace tommerly::core {

// One answer to one checklist point.
struct ChecklistAnswer {
    std::string ItemId;
    core::Answer Answer = core::Answer::Ubesvart;
    std::optional<double> ValueMm;
    std::optional<double> GaugeLengthMm;      // the length measured over
    std::optional<std::string> InstrumentNo;  // the instrument actually used
    std::optional<std::string> Note;
    bool HasPhoto = false;
    std::optional<std::string> Who;
    DateTimeOffset At;
};

// Answers as their holders keep them: by item id.
using ChecklistAnswers = std::map<std::string, ChecklistAnswer, std::less<>>;

}  // namespace tommerly::core
