#pragma once

#include <cstdint>
#include <string>

namespace tommerly::app {

enum class PickOutcome : int32_t { FirstSet = 0, Placed = 1, TooClose = 2, Refused = 3, FirstLost = 4 };

// What became of a pair picked elsewhere (the drawing). A refused second pair leaves the first one set, but
// for `FirstLost`: AR started a new tracking space since the first was set, so the first must be set again.
struct PickResult {
    PickOutcome Outcome = PickOutcome::Refused;
    // Why it was refused, or the placement's warning about points close together; often empty.
    std::string TextNo;

    bool Accepted() const { return Outcome == PickOutcome::FirstSet || Outcome == PickOutcome::Placed; }
};

}  // namespace tommerly::app
