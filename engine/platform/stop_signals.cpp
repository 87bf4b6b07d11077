#include "engine/platform/stop_signals.h"

#include <csignal>

namespace tommerly::engine {

namespace {

// A signal handler may only touch lock-free atomics or volatile sig_atomic_t; these are the whole of it.
volatile std::sig_atomic_t g_received = 0;
int g_owners = 0;
struct sigaction g_previousInt, g_previousTerm;

void OnStop(int signal) {
    if (g_received != 0) {
        // Asked twice: whatever hangs, stop now.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_received = signal;
}

}  // namespace

StopSignals::StopSignals() {
    if (g_owners++ > 0) return;
    g_received = 0;
    struct sigaction on = {};
    on.sa_handler = OnStop;
    sigemptyset(&on.sa_mask);
    // Calls in progress are restarted: the loop notices at its next frame.
    on.sa_flags = SA_RESTART;
    sigaction(SIGINT, &on, &g_previousInt);
    sigaction(SIGTERM, &on, &g_previousTerm);
}

StopSignals::~StopSignals() {
    if (--g_owners > 0) return;
    sigaction(SIGINT, &g_previousInt, nullptr);
    sigaction(SIGTERM, &g_previousTerm, nullptr);
}

int StopSignals::Received() const {
    return g_received;
}

const char* StopSignals::NameOf(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal";
}

}  // namespace tommerly::engine
