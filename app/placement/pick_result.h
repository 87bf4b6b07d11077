#pragma once

#include <cstdint>
#include <string>

namespace tommerly::app {

enum class PickOutcome : int32_t { FirstSet = 0, Placed = 1, TooClose = 2, Refused = 3 };

// What became of a pair picked elsewhere (the drawing). A refused second pair leaves the first one set.
struct PickResult {
    PickOutcome Outcome = PickOutcome::Refused;
    // Why it was refused, or the placement's warning about points close together; often empty.
    std::string TextNo;

    bool Accepted() const { return Outcome == PickOutcome::FirstSet || Outcome == PickOutcome::Placed; }
};

}  // namespace tommerly::app
