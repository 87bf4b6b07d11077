#pragma once

#include "core/storage/outbox.h"

namespace tommerly::engine {
class Platform;
}

namespace tommerly::app {

// The app's outbox: its entries are stamped by the platform's clock in UTC, so they carry the offset +00:00.
// The core reads no clock of its own; this is where the app hands it one. `platform` must outlive the outbox.
core::Outbox DeviceOutbox(const engine::Platform& platform);

}  // namespace tommerly::app
