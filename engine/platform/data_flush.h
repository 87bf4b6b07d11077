#pragma once

#include <cstdint>

namespace tommerly::engine {

// When the data folder's durable writes last. On the desktop a durable write is on the disk when it
// returns (it was flushed with fsync). In the browser the data folder is kept in memory and copied into the
// browser's storage (IndexedDB) after each durable write, which completes later; until then a reload would
// lose the write. A writer calls `Wrote` after each durable write; whoever must not say "lagret" too early
// takes `Written` as its ticket and waits for `Done`.
class DataFlush {
  public:
#if defined(__EMSCRIPTEN__)
    // Starts (or queues) a copy of the data folder into the browser's storage.
    static void Wrote();
    // The number of durable writes so far.
    static uint64_t Written();
    // Whether every write up to `ticket` has reached the browser's storage.
    static bool Done(uint64_t ticket);
#else
    static void Wrote() {}
    static uint64_t Written() {
        return 0;
    }
    static bool Done(uint64_t) {
        return true;
    }
#endif
};

}  // namespace tommerly::engine
