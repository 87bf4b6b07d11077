/*
 * Adds up unattended waiting time frame by frame and signals once it passes the limit.
 */
#include "app/screens/check/stall_watcher.h"

namespace tommerly::app {

bool StallWatcher::Tick(const Frame& f) {
    // Here the clock pauses and keeps its value; the next case resets it.
    if (f.LogOpen || !f.NotReady) return false;
    if (!f.LaunchShowing || _dismissed || f.Covered) {
        _waiting = 0;
        return false;
    }
    _waiting += f.UnscaledSeconds;
    return _waiting > LimitSeconds;
}

}  // namespace tommerly::app
