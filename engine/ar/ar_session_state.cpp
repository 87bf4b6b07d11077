/*
 * Gives a session state's name as a string literal, so the caller has nothing to free and may keep
 * the pointer.
 */
#include "engine/ar/ar_session_state.h"

namespace tommerly::engine {

const char* ToText(ArSessionState s) {
    switch (s) {
        case ArSessionState::None:
            return "None";
        case ArSessionState::Unsupported:
            return "Unsupported";
        case ArSessionState::CheckingAvailability:
            return "CheckingAvailability";
        case ArSessionState::NeedsInstall:
            return "NeedsInstall";
        case ArSessionState::Installing:
            return "Installing";
        case ArSessionState::Ready:
            return "Ready";
        case ArSessionState::SessionInitializing:
            return "SessionInitializing";
        case ArSessionState::SessionTracking:
            return "SessionTracking";
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets a
    // compiler warn about a state left out.
    return "?";
}

}  // namespace tommerly::engine
