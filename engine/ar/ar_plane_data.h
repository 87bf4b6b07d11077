#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

#include "engine/ar/pose.h"
#include "engine/ar/trackable_id.h"
#include "engine/ar/tracking_state.h"

namespace tommerly::engine {

enum class PlaneAlignment { HorizontalUp, HorizontalDown, Vertical };

// A detected plane as the device reports it, in session space. The plane's own axes have y along its normal;
// its outline lies in the plane's x–z, relative to its centre, counter-clockwise seen from above.
struct ArPlaneData {
    TrackableId Id;
    Pose Center;
    glm::vec2 Size{0};                // of the rectangle around the outline
    std::vector<glm::vec2> Boundary;  // (x, z) in the plane's axes
    PlaneAlignment Alignment = PlaneAlignment::HorizontalUp;
    TrackingState Tracking = TrackingState::Tracking;
    uint32_t Revision = 0;  // grows whenever the plane changes
};

}  // namespace tommerly::engine
