#pragma once

#include "core/placement/scan_target.h"

namespace tommerly::engine {
class Transform;
}

namespace tommerly::app {

// The surfaces of the loaded model that a scan along its foot can meet, for the scan fit: every mesh under
// the model root, in the model's axes at metre scale (as the placement's model points are), up to
// `BandTopM` above the model's foot.
class ScanTargetBuilder {
  public:
    static constexpr double BandTopM = 1.2;
    static core::ScanTarget FromModel(const engine::Transform& modelRoot);
};

}  // namespace tommerly::app
