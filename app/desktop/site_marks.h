#pragma once

#include "engine/ar/site_pane.h"

namespace tommerly::engine {
class World;
}

namespace tommerly::app {

// What the desktop host's site pane is given of the placement: the anchor points set so far, the point
// aimed at, the corner picked on the drawing and the placed model's footprint, in the AR session's space
// (the picked corner in the model's own metres). The pane is the simulator's; this is the one place that
// hands it the app's points, and only the desktop host uses it.
class SiteMarks {
  public:
    static engine::SitePane::Marks Of(engine::World& world);
};

}  // namespace tommerly::app
