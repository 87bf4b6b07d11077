#pragma once

#include <vector>

namespace tommerly::bench {

// CPU time of the calling thread, in seconds: what the main thread spends on a frame, whatever the others do.
double ThreadSeconds();
// The middle of the values (the mean of the two middle ones for an even count); 0 for none.
double Median(std::vector<double> v);

}  // namespace tommerly::bench
