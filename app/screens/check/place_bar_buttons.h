#pragma once

#include "app/placement/placement_flow.h"

namespace tommerly::app {

// Which buttons of the placement bar show. The corner steps have the action button, and "Sikt på nytt"
// beside it while an aimed point waits to be set; a placed model has "Snu 180°"; "Start på nytt" takes the
// right-hand place whenever "Sikt på nytt" does not.
struct PlaceBarButtons {
    bool Bar = false;  // the bar itself
    bool Action = false;
    bool AimAgain = false;
    bool Flip = false;
    bool Restart = false;

    bool operator==(const PlaceBarButtons&) const = default;

    static PlaceBarButtons For(PlacementFlow::Step step, bool controlsVisible, bool pending);
};

}  // namespace tommerly::app
