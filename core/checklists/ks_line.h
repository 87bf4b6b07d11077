#pragma once

#include <optional>
#include <string>

#include "core/checklists/answer.h"
#include "core/checklists/source.h"
#include "core/common/date_time_offset.h"

namespace tommerly::core {

// One checklist point as it stands in a self-inspection record.
struct KsLine {
    std::string PhaseNo;  // the phase title
    std::string ItemId;
    std::string TextNo;
    core::Answer Answer = core::Answer::Ubesvart;
    std::optional<double> ValueMm;
    std::optional<double> ExpectedMm;
    std::optional<std::string> InstrumentNo;  // the one used, else the one the point names
    std::optional<std::string> Who;
    std::optional<DateTimeOffset> At;
    bool PhotoRequired = false;
    bool HasPhoto = false;
    std::optional<std::string> NoteNo;
    core::Source Source = core::Source::Komponert;

    // Measured minus expected with its sign ("+2,5 mm", "−12 mm" with U+2212); empty unless both are known.
    std::string DeviationTextNo() const;
};

}  // namespace tommerly::core
