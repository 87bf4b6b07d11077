#pragma once

#include "core/placement/p3.h"

namespace tommerly::core {

// One point a depth scan found, in the world the model is placed in (metres, y up). The normal is the
// surface's, turned towards the camera that saw it; zero when the scanner could not tell it.
struct ScanPoint {
    P3 At;
    P3 Normal;
};

}  // namespace tommerly::core
