/*
 * Gives the outbox a callback that reads the platform's clock when called.
 */
#include "app/storage/device_outbox.h"

#include "engine/platform/platform.h"

namespace tommerly::app {

core::Outbox DeviceOutbox(const engine::Platform& platform) {
    return core::Outbox([&platform] { return platform.Clock.UtcNow(); });
}

}  // namespace tommerly::app
