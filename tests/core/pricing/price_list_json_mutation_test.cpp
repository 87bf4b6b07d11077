// Bounded random mutation of "tilvalg.json" texts (fixed seed, fixed rounds): the reader must never throw or
// crash, and whatever it accepts must write out and read back unchanged.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "core/pricing/price_list_json.h"
#include "core/support/text_mutator.h"
#include "support/test_seed.h"

namespace tommerly::core {
namespace {

const char* const Tokens[] = {
    "{",    "}",     "[",  "]",       "\"",      ",",         ":",           "null",
    "true", "1e400", "-0", "\\u00e6", "\\ud800", "\"kind\":", "\"amount\":", "\"options\":",
    "\xFF", "ø",     " ",  "0.1"};

const tommerly::testing::TextMutator Mutate{.Tokens = Tokens,
                                            .MaxEdits = 3,
                                            .DeleteShorterThan = 10,
                                            .CopyShorterThan = 40,
                                            .InsertRandomBytes = false};

TEST(PriceListJsonMutation, MutatedFilesNeverThrowAndWhatIsReadRoundTrips) {
    std::ifstream in(std::string(TOMMERLY_ASSETS_DIR) + "/tilvalg.json", std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string seed = buffer.str();
    // An asset that cannot be opened reads as an empty string, which would leave nothing to
    // mutate.
    ASSERT_FALSE(seed.empty());
    const uint32_t rngSeed = testing::TestSeed(9);
    SCOPED_TRACE(testing::ReplayNote(rngSeed));
    std::mt19937 rng(rngSeed);
    int read = 0;
    constexpr int Rounds = 8'000;
    for (int round = 0; round < Rounds; ++round) {
        const std::string text = Mutate(seed, rng);
        try {
            const auto r = PriceListJson::Parse(text);
            // Exactly one of the two is set: a list without an error, or an error without a list.
            ASSERT_NE(r.List.has_value(), !r.Error.empty()) << text;
            if (!r.List) continue;
            ++read;
            const std::string written = PriceListJson::ToJson(*r.List);
            const auto again = PriceListJson::Parse(written);
            ASSERT_TRUE(again.List.has_value()) << again.Error << "\n" << written;
            // The second writing is compared with the first and not with the mutated text, because
            // accepted input may use other spacing, key order or number forms than the writer.
            ASSERT_EQ(PriceListJson::ToJson(*again.List), written);
        } catch (const std::exception& e) {
            FAIL() << "exception " << e.what() << " for\n" << text;
        }
    }
    // More than 400 of the 8000 texts must be accepted; otherwise the round trip above would
    // hardly be exercised.
    EXPECT_GT(read, Rounds / 20);
    // Deep nesting is refused or read, never a stack overflow.
    EXPECT_FALSE(
        PriceListJson::Parse(std::string(200'000, '[') + std::string(200'000, ']')).List.has_value());
    // The deep value sits under an unknown key, so the reader has to skip it and still accept the
    // file.
    EXPECT_TRUE(PriceListJson::Parse("{\"x\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}")
                    .List.has_value());
}

}  // namespace
}  // namespace tommerly::core
