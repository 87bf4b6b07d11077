#pragma once

#include <optional>
#include <string>

#include "engine/ar/ar_session_state.h"
#include "engine/ar/not_tracking_reason.h"

namespace tommerly::app {

// Whether the phone knows where it is well enough to set an anchor point, and if not, the sentence that
// tells the person why and what to do.
class ArReadiness {
  public:
    // Absent when ready. `framesBound` says whether a camera-frame source is watched; `secondsSinceFrame` is
    // the unscaled time since the last new camera frame, absent when none has arrived.
    // `inBrowser`: the AR is a browser's, which has no AR at all where it cannot show it, and starts its
    // camera only from a tap.
    static std::optional<std::string> WhyNot(engine::ArSessionState state, engine::NotTrackingReason reason,
                                             bool framesBound, std::optional<double> secondsSinceFrame,
                                             bool inBrowser = false);
    // What a browser without AR says, with what to do.
    static const char* BrowserWithoutAr();
    // A camera frame older than this does not count as the camera delivering pictures.
    static constexpr double FreshFrameSeconds = 0.5;
};

}  // namespace tommerly::app
