#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/common/date_time_offset.h"
#include "core/storage/send_state.h"

namespace tommerly::core {

// One queued write that no server has acknowledged yet.
struct OutboxEntry {
    std::string Id;                      // made on the device; unique in the outbox; never empty
    std::optional<std::string> Kind;     // the app writes "observation"; null is kept apart from empty
    std::optional<std::string> Payload;  // for "observation", an observation line
    std::optional<std::string> ProjectId;
    std::optional<std::string> ModelVersion;
    DateTimeOffset CreatedAt;
    SendState State = SendState::Pending;
    int32_t Attempts = 0;
    std::optional<std::string> LastError;
};

}  // namespace tommerly::core
