/*
 * Reads the calling thread's CPU clock and takes medians, sorting a copy so the caller's order is
 * kept.
 */
#include "bench/support/timing.h"

#include <time.h>

#include <algorithm>

namespace tommerly::bench {

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // {4, 1, 3, 2} gives 2.5.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace tommerly::bench
