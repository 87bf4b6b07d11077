#pragma once

#include <optional>
#include <string>

#include "core/placement/scan_fit.h"

namespace tommerly::core {

enum class ScanVerdict {
    Found,
    TooFewPoints,  // not enough of the foot seen yet
    NoGround,      // the ground was not in the scan
    OneSide,       // only one straight side: the pose along it is free
    Ambiguous,     // two placements fit about as well
    NoMatch,       // nothing in the scan looks like the model's foot
};

// What a scan came to: a placement, or a refusal with what to scan next.
struct ScanOutcome {
    ScanVerdict Verdict = ScanVerdict::TooFewPoints;
    std::string TextNo;  // the refusal's sentence; empty when found
    std::optional<ScanFit> Fit;

    bool Found() const { return Verdict == ScanVerdict::Found; }
};

}  // namespace tommerly::core
