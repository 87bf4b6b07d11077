// Bounded random mutation of "tilvalg.json" texts (fixed seed, fixed rounds): the reader must never throw or
// crash, and whatever it accepts must write out and read back unchanged.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "core/pricing/price_list_json.h"

namespace tommerly::core {
namespace {

const char* const Tokens[] = {
    "{",    "}",     "[",  "]",       "\"",      ",",         ":",           "null",
    "true", "1e400", "-0", "\\u00e6", "\\ud800", "\"kind\":", "\"amount\":", "\"options\":",
    "\xFF", "ø",     " ",  "0.1"};

std::string Mutate(std::string s, std::mt19937& rng) {
    auto pick = [&rng](size_t n) {
        return n == 0 ? size_t{0} : std::uniform_int_distribution<size_t>(0, n - 1)(rng);
    };
    const int edits = 1 + static_cast<int>(pick(3));
    for (int k = 0; k < edits; ++k) {
        const size_t at = pick(s.size() + 1);
        switch (pick(5)) {
            case 0:
                if (!s.empty()) s[pick(s.size())] = static_cast<char>(pick(256));
                break;
            case 1:
                s.insert(at, Tokens[pick(std::size(Tokens))]);
                break;
            case 2:
                s.erase(at, pick(10));
                break;
            case 3:
                s.insert(at, s.substr(pick(s.size() + 1), pick(40)));
                break;
            default:
                s.resize(at);
        }
    }
    return s;
}

TEST(PriceListJsonMutation, MutatedFilesNeverThrowAndWhatIsReadRoundTrips) {
    std::ifstream in(std::string(TOMMERLY_ASSETS_DIR) + "/tilvalg.json", std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string seed = buffer.str();
    ASSERT_FALSE(seed.empty());
    std::mt19937 rng(9);
    int read = 0;
    constexpr int Rounds = 8'000;
    for (int round = 0; round < Rounds; ++round) {
        const std::string text = Mutate(seed, rng);
        try {
            const auto r = PriceListJson::Parse(text);
            ASSERT_NE(r.List.has_value(), !r.Error.empty()) << text;
            if (!r.List) continue;
            ++read;
            const std::string written = PriceListJson::ToJson(*r.List);
            const auto again = PriceListJson::Parse(written);
            ASSERT_TRUE(again.List.has_value()) << again.Error << "\n" << written;
            ASSERT_EQ(PriceListJson::ToJson(*again.List), written);
        } catch (const std::exception& e) {
            FAIL() << "exception " << e.what() << " for\n" << text;
        }
    }
    EXPECT_GT(read, Rounds / 20);
    // Deep nesting is refused or read, never a stack overflow.
    EXPECT_FALSE(
        PriceListJson::Parse(std::string(200'000, '[') + std::string(200'000, ']')).List.has_value());
    EXPECT_TRUE(PriceListJson::Parse("{\"x\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}")
                    .List.has_value());
}

}  // namespace
}  // namespace tommerly::core
