/*
 * Derives the bar's button flags from the step and two conditions, with no state kept between
 * calls.
 */
#include "app/screens/check/place_bar_buttons.h"

namespace tommerly::app {

PlaceBarButtons PlaceBarButtons::For(PlacementFlow::Step step, bool controlsVisible, bool pending) {
    using Step = PlacementFlow::Step;
    const bool corner = step == Step::FirstCorner || step == Step::SecondCorner;
    PlaceBarButtons b;
    b.Bar = controlsVisible && (corner || step == Step::Placed);
    b.Action = corner;
    b.Flip = step == Step::Placed;
    b.AimAgain = controlsVisible && corner && pending;
    // True also while the bar is hidden, since only Bar and AimAgain look at controlsVisible.
    b.Restart = !b.AimAgain;
    return b;
}

}  // namespace tommerly::app
