/*
 * Gives each tracking reason a fixed text, spelled like its enumerator; apart from Unsupported,
 * device scripts use the same spellings.
 */
#include "engine/ar/not_tracking_reason.h"

namespace tommerly::engine {

const char* ToText(NotTrackingReason r) {
    switch (r) {
        case NotTrackingReason::None:
            return "None";
        case NotTrackingReason::Initializing:
            return "Initializing";
        case NotTrackingReason::Relocalizing:
            return "Relocalizing";
        case NotTrackingReason::InsufficientLight:
            return "InsufficientLight";
        case NotTrackingReason::InsufficientFeatures:
            return "InsufficientFeatures";
        case NotTrackingReason::ExcessiveMotion:
            return "ExcessiveMotion";
        case NotTrackingReason::CameraUnavailable:
            return "CameraUnavailable";
        case NotTrackingReason::Unsupported:
            return "Unsupported";
    }
    // Reached only by a value outside the enumerators, for instance from a cast, so callers never
    // get a null pointer.
    return "?";
}

}  // namespace tommerly::engine
