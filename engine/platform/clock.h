#pragma once

#include <functional>

#include "core/common/date_time_offset.h"

namespace tommerly::engine {

// The wall clock. Tests replace the functions with their own time.
class Clock {
  public:
    Clock();
    // The device's local time with its offset.
    core::DateTimeOffset Now() const { return _now(); }
    // The current instant at offset zero.
    core::DateTimeOffset UtcNow() const { return _utcNow(); }

    void Set(std::function<core::DateTimeOffset()> now, std::function<core::DateTimeOffset()> utcNow) {
        _now = std::move(now);
        _utcNow = std::move(utcNow);
    }
    // A clock standing at `at` (local) that tests move by hand.
    void Freeze(core::DateTimeOffset at);
    void Advance(core::TimeSpan by);

  private:
    std::function<core::DateTimeOffset()> _now;
    std::function<core::DateTimeOffset()> _utcNow;
    core::DateTimeOffset _frozen;
};

}  // namespace tommerly::engine
