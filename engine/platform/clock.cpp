/*
 * Answers time queries through two replaceable functions, which read the system clock until Freeze
 * points both at `_frozen`. Advance moves only that stored instant, so it shows in the readings
 * only while the frozen functions are in place.
 */
#include "engine/platform/clock.h"

#include <chrono>
#include <ctime>

namespace tommerly::engine {
namespace {

// Ticks between 0001-01-01 and the Unix epoch.
constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000LL;

int64_t UtcTicksNow() {
    using namespace std::chrono;
    const auto since = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    // A tick is 100 nanoseconds, so one second adds 10,000,000.
    return UnixEpochTicks + since / 100;
}

core::TimeSpan LocalOffsetNow() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_gmtoff is in seconds east of UTC: 7200 becomes 120 minutes.
    return core::TimeSpan::FromMinutes(local.tm_gmtoff / 60);
}

}  // namespace

Clock::Clock()
    : _now([] { return core::DateTimeOffset::FromUtcTicks(UtcTicksNow(), LocalOffsetNow()); }),
      _utcNow([] { return core::DateTimeOffset::FromUtcTicks(UtcTicksNow()); }) {}

void Clock::Freeze(core::DateTimeOffset at) {
    _frozen = at;
    // Reads the field on each call rather than a captured copy, so a later Advance is seen.
    _now = [this] { return _frozen; };
    _utcNow = [this] { return _frozen.ToUniversalTime(); };
}

void Clock::Advance(core::TimeSpan by) {
    _frozen = _frozen + by;
}

}  // namespace tommerly::engine
