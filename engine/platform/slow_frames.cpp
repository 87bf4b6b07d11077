#include "engine/platform/slow_frames.h"

#include <fmt/format.h>

#include <algorithm>

namespace tommerly::engine {

std::optional<std::string> SlowFrames::Frame(long frame, double ms) {
    const bool slow = ms > _thresholdMs;
    if (_nameEvery) {
        if (!slow) return std::nullopt;
        return fmt::format("[Tommerly] frame {} took {:.0f} ms", frame, ms);
    }
    if (!slow) {
        if (_inStretch && frame - _lastSlow >= QuietFrames) return CloseStretch();
        return std::nullopt;
    }
    if (_inStretch) {
        ++_more;
        _slowestMs = std::max(_slowestMs, ms);
        _lastSlow = frame;
        return std::nullopt;
    }
    _inStretch = true;
    _lastSlow = frame;
    _more = 0;
    _slowestMs = 0;
    return fmt::format("[Tommerly] frame {} took {:.0f} ms", frame, ms);
}

std::optional<std::string> SlowFrames::Flush() {
    if (!_inStretch) return std::nullopt;
    return CloseStretch();
}

std::optional<std::string> SlowFrames::CloseStretch() {
    _inStretch = false;
    if (_more == 0) return std::nullopt;
    return fmt::format("[Tommerly] {} more frame{} over {:.0f} ms up to frame {} (the slowest {:.0f} ms)",
                       _more, _more == 1 ? "" : "s", _thresholdMs, _lastSlow, _slowestMs);
}

}  // namespace tommerly::engine
