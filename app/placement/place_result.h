#pragma once

#include <cstdint>
#include <string>

namespace tommerly::app {

enum class PlaceOutcome : int32_t {
    Placed = 0,
    PlacedCloseTogether = 1,
    TooFewPoints = 2,
    PointsDisagree = 3
};

// What became of an attempt to place the model. A refusal leaves the placement and the collected points as
// they were; a placement with points close together carries the warning that was also raised.
struct PlaceResult {
    PlaceOutcome Outcome = PlaceOutcome::TooFewPoints;
    std::string TextNo;  // the refusal or the warning; empty when placed without one

    bool Placed() const {
        return Outcome == PlaceOutcome::Placed || Outcome == PlaceOutcome::PlacedCloseTogether;
    }
};

}  // namespace tommerly::app
