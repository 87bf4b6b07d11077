#pragma once

#include <optional>
#include <string>

#include "core/common/date_time_offset.h"
#include "core/deviations/avvik_status.h"
#include "core/deviations/close_reason.h"

namespace tommerly::core {

// One change of a deviation; never edited once appended to its history.
struct AvvikEvent {
    std::string Id;  // a random GUID in its 32-digit text form
    AvvikStatus To = AvvikStatus::Apent;
    std::string By;
    DateTimeOffset At;
    std::optional<std::string> Note;        // the fix, or the reason for closing
    std::optional<CloseReason> Reason;      // close events only
    std::optional<std::string> AssignedTo;  // assignment events only
    std::optional<DateTimeOffset> Due;      // assignment events only
};

}  // namespace tommerly::core
