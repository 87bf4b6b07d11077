#pragma once

#include <cstdint>
#include <string>

namespace tommerly::testing {

// The seed of a randomised test: the number in the environment variable TOMMERLY_TEST_SEED when it is set,
// else the test's own fixed seed, so that every run draws the same unless asked otherwise. Throws
// std::invalid_argument when the variable holds anything but a whole number.
uint32_t TestSeed(uint32_t fixed);

// The words a failure carries (through SCOPED_TRACE) so that it can be replayed:
// "seed 42 (replay with TOMMERLY_TEST_SEED=42)".
std::string ReplayNote(uint32_t seed);

}  // namespace tommerly::testing
