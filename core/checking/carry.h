#pragma once

#include <cstdint>
#include <string_view>

namespace tommerly::core {

// What happens to a current verdict when the model gets a new version.
enum class Carry : int32_t {
    Carried = 0,        // kept unchanged
    CarriedTagged = 1,  // kept, but marked as moved slightly
    Avventer = 2,       // waits for a new check
    Foreldet = 3,       // the approval is stale and no longer counts
    Borte = 4,          // the element is gone from the new model
};

// The members' names as the service's draft report writes them.
inline constexpr std::string_view CarryNames[] = {"Carried", "CarriedTagged", "Avventer", "Foreldet",
                                                  "Borte"};

}  // namespace tommerly::core
