#pragma once

#include "engine/ar/pose.h"
#include "engine/ar/trackable_id.h"
#include "engine/ar/trackable_type.h"

namespace tommerly::engine {

// One hit of an AR ray cast: what was hit, where (a plane hit faces along the plane's normal), and how far
// along the ray.
struct ArRaycastHit {
    TrackableId Trackable;
    Pose HitPose;
    float Distance = 0;
    TrackableType HitType = TrackableType::None;
};

}  // namespace tommerly::engine
