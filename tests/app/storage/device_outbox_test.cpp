/*
 * Checks that the outbox made for a platform takes its time from that platform's clock, by
 * freezing and then advancing it.
 */
#include "app/storage/device_outbox.h"

#include <gtest/gtest.h>

#include "engine/platform/platform.h"

namespace tommerly::app {
namespace {

// The app's outbox stamps its entries with the device's clock at offset zero.
TEST(DeviceOutbox, StampsEntriesWithTheDeviceTimeInUtc) {
    engine::Platform platform;
    platform.Log.SetPrinting(false);
    const core::DateTimeOffset local =
        core::DateTimeOffset::FromParts(2025, 6, 1, 14, 30, 0, core::TimeSpan::FromHours(2));
    platform.Clock.Freeze(local);
    core::Outbox box = DeviceOutbox(platform);
    const core::OutboxEntry& first = box.Enqueue("a", "observation", "{}", std::nullopt, std::nullopt);
    // Equality compares the instant, not the offset: 14:30 at +02:00 equals 12:30 at zero, hence
    // hour 12 below.
    EXPECT_EQ(first.CreatedAt, local);
    EXPECT_EQ(first.CreatedAt.OffsetMinutes(), 0);
    EXPECT_EQ(first.CreatedAt.Hour(), 12);
    // The second entry shows that the clock is asked at each Enqueue, not once when the box is
    // made.
    platform.Clock.Advance(core::TimeSpan::FromMinutes(5));
    EXPECT_EQ(box.Enqueue("b", "observation", "{}", std::nullopt, std::nullopt).CreatedAt,
              local + core::TimeSpan::FromMinutes(5));
}

}  // namespace
}  // namespace tommerly::app
