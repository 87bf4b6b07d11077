#pragma once

#include <cstdint>

namespace tommerly::core {

// How a queued write fares against newer local edits and the current model version.
enum class MergeOutcome : int32_t { Accepted = 0, Superseded = 1, NeedsMigration = 2 };

}  // namespace tommerly::core
