/*
 * Send states of a queued write; Pending and Failed are both unsent.
 */
#pragma once

#include <cstdint>

namespace tommerly::core {

enum class SendState : int32_t { Pending = 0, Sent = 1, Failed = 2 };

}  // namespace tommerly::core
