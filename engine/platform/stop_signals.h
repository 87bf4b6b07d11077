#pragma once

namespace tommerly::engine {

// Catches the requests to stop a program from outside (Ctrl-C and SIGTERM) for as long as it lives, so the
// frame loop can end the run the way it ends any other: pictures written, data saved, objects destroyed. A
// second request while the first is still being handled ends the program at once, as if nothing had caught
// it. Several may live at once and share one state; the handlers from before are put back when the last
// goes. Main thread only.
class StopSignals {
  public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that asked to stop (SIGINT or SIGTERM), or 0.
    int Received() const;
    // "SIGINT" or "SIGTERM" for the signal received.
    static const char* NameOf(int signal);
};

}  // namespace tommerly::engine
