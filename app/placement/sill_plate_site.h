#pragma once

namespace tommerly::app {

// The simulated site's house at its first stage: the sill plates (48 mm) laid on a foundation, nothing
// above them yet; the stage a scan for placing is meant for.
struct SillPlateSite {
    static constexpr float PlateTopM = 0.05f;   // what is kept above the foot of the house
    static constexpr float FoundationM = 0.2f;  // the foundation's height above the ground round it
};

}  // namespace tommerly::app
