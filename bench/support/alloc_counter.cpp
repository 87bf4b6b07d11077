/*
 * Replaces the plain and array forms of global new and delete with malloc and free, counting each
 * successful allocation in a thread-local total.
 */
#include "bench/support/alloc_counter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local uint64_t t_allocations = 0;

void* Allocate(size_t n) {
    // new must return a non-null pointer even for zero bytes, so 0 asks for 1.
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    ++t_allocations;
    return p;
}
}  // namespace

void* operator new(size_t n) {
    return Allocate(n);
}
void* operator new[](size_t n) {
    return Allocate(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}

namespace tommerly::bench {
uint64_t AllocCounter::Allocations() {
    return t_allocations;
}
}  // namespace tommerly::bench
