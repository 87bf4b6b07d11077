/*
 * Lets a randomised test be repeated: TestSeed picks the seed and ReplayNote words it for the
 * failure message.
 */
#include "support/test_seed.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace tommerly::testing {

uint32_t TestSeed(uint32_t fixed) {
    const char* given = std::getenv("TOMMERLY_TEST_SEED");
    if (!given || !*given) return fixed;
    const std::string_view text(given);
    uint32_t seed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
    // Stopping before the end refuses "12x", and the error code refuses "abc", "-1" and
    // 4294967296, which is one too large.
    if (ec != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("TOMMERLY_TEST_SEED must be a whole number from 0 to 4294967295, not \"" +
                                    std::string(text) + "\"");
    return seed;
}

std::string ReplayNote(uint32_t seed) {
    const std::string s = std::to_string(seed);
    return "seed " + s + " (replay with TOMMERLY_TEST_SEED=" + s + ")";
}

}  // namespace tommerly::testing
