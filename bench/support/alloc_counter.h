#pragma once

#include <cstdint>

namespace tommerly::bench {

// Counts heap allocations made by the calling thread (the benchmark program replaces the global operator new;
// see alloc_counter.cpp). Per thread, so that counting costs the threads that share the heap nothing; memory
// figures come from whole processes, not from here.
struct AllocCounter {
    static uint64_t Allocations();
};

}  // namespace tommerly::bench
