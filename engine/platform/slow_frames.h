#pragma once

#include <optional>
#include <string>

namespace tommerly::engine {

// Which slow frames the log names. Asked for (a threshold given on the command line), every frame over the
// threshold is named with its time. Otherwise a stretch of slow frames is named by its first frame, and the
// rest of the stretch by one line once it is over (60 frames without a slow one, or the run's end): a
// slow device then keeps a readable log, and the lines around a stall are not pushed out by its frames.
class SlowFrames {
  public:
    static constexpr long QuietFrames = 60;

    SlowFrames(double thresholdMs, bool nameEvery) : _thresholdMs(thresholdMs), _nameEvery(nameEvery) {}

    // The line to log for this frame's work time, if any.
    std::optional<std::string> Frame(long frame, double ms);
    // The line for a stretch still open, at the end of the run.
    std::optional<std::string> Flush();

  private:
    std::optional<std::string> CloseStretch();

    double _thresholdMs;
    bool _nameEvery;
    bool _inStretch = false;
    long _lastSlow = 0;
    int _more = 0;  // slow frames of the stretch after its first
    double _slowestMs = 0;
};

}  // namespace tommerly::engine
