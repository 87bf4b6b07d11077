#pragma once

#include <string>

#include "core/checking/observation.h"

namespace tommerly::app {

// What became of a verdict handed to the workspace.
enum class RecordStatus {
    Saved,     // on the device's disk: it survives a restart and will be sent
    Refused,   // the write rule said no; nothing was kept
    NotSaved,  // the device could not write it; nothing was kept, so it can be recorded again
};

struct [[nodiscard]] RecordOutcome {
    RecordStatus Status = RecordStatus::NotSaved;
    // Why it was refused or not saved (for the log; the screen words its own hint).
    std::string Reason;
    // The observation as it was kept; null unless saved.
    core::ObservationPtr Kept;

    bool Saved() const { return Status == RecordStatus::Saved; }
};

}  // namespace tommerly::app
