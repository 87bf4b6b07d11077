#pragma once

namespace tommerly::engine {

// Where the AR session stands, from the availability check to tracking.
enum class ArSessionState {
    None,                  // not started
    Unsupported,           // the device cannot do AR
    CheckingAvailability,  // asking whether the device supports AR
    NeedsInstall,          // the AR software must be installed or updated
    Installing,            // it is being installed
    Ready,                 // AR is available; the session is not running
    SessionInitializing,   // running, but not tracking (starting, or tracking lost: see the reason)
    SessionTracking,       // running and tracking
};

const char* ToText(ArSessionState s);

}  // namespace tommerly::engine
