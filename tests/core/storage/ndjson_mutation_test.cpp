// Bounded random mutation of NDJSON lines: fixed seed, fixed number of rounds, so it runs in every ctest and
// under the sanitizers. Whatever the reader is given, it must not crash, hang or throw, and whatever it
// accepts must write out and read back to the same record.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/common/unicode.h"
#include "core/storage/ndjson.h"
#include "core/support/text_mutator.h"
#include "support/test_seed.h"

namespace tommerly::core {
namespace {

// UTF-16 cannot hold bytes that are not valid UTF-8, so such bytes do not come back as they were
// and the comparison fails.
bool WellFormedUtf8(const std::string& s) {
    return Unicode::ToUtf8(Unicode::ToUtf16(s)) == s;
}

// Two lines come from the writer. The other three are written by hand with forms it does not
// produce: spaces around names, escaped surrogate pairs, and a no-break space and a line separator
// as white space.
std::vector<std::string> Seeds() {
    Observation o;
    o.ElementId = 361;
    o.Verdict = Verdict::Avvik;
    o.MeasuredMm = 1196.5;
    o.Note = "karm \"skjev\"\n\t\\ ø — \U0001F600 \x01";
    o.Who = "Ola";
    o.At = DateTimeOffset::FromParts(2025, 3, 14, 9, 26, 53, TimeSpan::FromHours(1), 5897932);
    o.ModelVersion = "v3";
    o.Scope = "rom";
    o.ScopeId = "r1";
    o.ItemId = "q1";
    OutboxEntry e;
    e.Id = "0f8fad5bd9cb469fa16570867728950e";
    e.Kind = "observation";
    // The payload is itself a line of JSON, so its quotes and backslashes are escaped once more
    // when the entry is written.
    e.Payload = Ndjson::Line(o);
    e.CreatedAt = DateTimeOffset::FromParts(2025, 3, 14, 8, 0, 0, TimeSpan::Zero());
    e.State = SendState::Failed;
    e.Attempts = 2;
    e.LastError = "timeout";
    return {
        Ndjson::Line(o),
        Ndjson::Line(e),
        "{ \"at\" : \"2025-03-14T09:26:53Z\", \"verdict\" : \"1\", \"n\": -1.5e-3, \"b\": true, \"z\": null "
        "}",
        "{\"id\":\"x\",\"createdAt\":\"2025-03-14T08:00:00+02:00\",\"note\":\"\\ud83d\\ude00\\u00e6\\/\\b\"}",
        "\u00A0{\u2028\"verdict\":\"None\",\"at\":\"2025-03-14 09:26+0100\"}\r",
    };
}

const char* const Tokens[] = {"{",       "}",
                              "\"",      "\\",
                              ":",       ",",
                              "\\u",     "\\ud83d",
                              "\\udc00", "null",
                              "true",    "false",
                              "1e309",   "-",
                              ".",       " ",
                              "\u00A0",  "\u2028",
                              "ø",       "\xFF",
                              "\xC3",    "\xED\xA0\x80",
                              "[",       "]",
                              "0x1F",    "NaN",
                              "\\u00",   "e",
                              "+01:00",  "Z",
                              "\t",      "\n",
                              "\"at\":", "\"verdict\":\"Avvik\""};

const tommerly::testing::TextMutator Mutate{.Tokens = Tokens,
                                            .MaxEdits = 4,
                                            .DeleteShorterThan = 12,
                                            .CopyShorterThan = 16,
                                            .InsertRandomBytes = true};

// Returns void because ASSERT and FAIL leave the function with a plain return. That ends just this
// call, so the caller has to look for the failure itself.
void CheckOne(const std::string& line) {
    try {
        const auto flat = Ndjson::ReadFlat(line);
        if (flat) {
            for (const auto& [key, value] : flat->Members()) {
                ASSERT_TRUE(WellFormedUtf8(key)) << line;
                if (value) {
                    ASSERT_TRUE(WellFormedUtf8(*value)) << line;
                }
            }
        }
        if (const auto o = Ndjson::ParseObservation(line)) {
            // What parses as a record must also read as a flat object. The reverse does not hold:
            // "{}" is flat but is no observation.
            ASSERT_TRUE(flat.has_value()) << line;
            const std::string written = Ndjson::Line(*o);
            const auto again = Ndjson::ParseObservation(written);
            ASSERT_TRUE(again.has_value()) << written;
            // Comparing texts covers the fields the writer puts out, but only from the first
            // writing on. A detail lost in that writing would be missing from both texts, so the
            // time is also checked against the first record.
            ASSERT_EQ(Ndjson::Line(*again), written) << line;
            ASSERT_TRUE(again->At.SameClockAndOffset(o->At)) << line;
        }
        if (const auto e = Ndjson::ParseOutbox(line)) {
            ASSERT_TRUE(flat.has_value()) << line;
            const std::string written = Ndjson::Line(*e);
            const auto again = Ndjson::ParseOutbox(written);
            ASSERT_TRUE(again.has_value()) << written;
            ASSERT_EQ(Ndjson::Line(*again), written) << line;
        }
    } catch (const std::exception& ex) {
        FAIL() << "exception " << ex.what() << " for " << line;
    }
}

TEST(NdjsonMutation, MutatedLinesNeverCrashThrowOrChangeWhatIsAccepted) {
    // The seed goes to the generator and into the trace, so a failure comes with what is needed to
    // run it again.
    const uint32_t seed = testing::TestSeed(20250314);
    SCOPED_TRACE(testing::ReplayNote(seed));
    std::mt19937 rng(seed);
    const auto seeds = Seeds();
    int accepted = 0, observations = 0, outbox = 0;
    constexpr int Rounds = 100'000;
    for (int round = 0; round < Rounds; ++round) {
        std::string line = seeds[static_cast<size_t>(round) % seeds.size()];
        line = Mutate(std::move(line), rng);
        CheckOne(line);
        // Stops at the first bad line; otherwise the loop would go on and could report thousands
        // more.
        if (::testing::Test::HasFatalFailure()) return;
        if (Ndjson::ReadFlat(line)) ++accepted;
        if (Ndjson::ParseObservation(line)) ++observations;
        if (Ndjson::ParseOutbox(line)) ++outbox;
    }
    // The mutations must not be so wild that nothing is ever read.
    EXPECT_GT(accepted, Rounds / 50);
    // That is more than 1,000 observations and, below, more than 500 outbox entries in 100,000
    // rounds.
    EXPECT_GT(observations, Rounds / 100);
    EXPECT_GT(outbox, Rounds / 200);
}

TEST(NdjsonMutation, HugeLinesAreReadInLinearTime) {
    // Fifty thousand distinct keys, then every one of them again: quadratic work would not finish.
    std::string line = "{";
    // Each key is written twice, first with 0 and then with 1. The later value wins, and the size
    // is 50,000 keys plus "verdict" and "at".
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 50'000; ++i)
            line += "\"k" + std::to_string(i) + "\":" + std::to_string(pass) + ",";
    line += "\"verdict\":\"Avvik\",\"at\":\"2025-03-14T09:26:53Z\"}";
    const auto f = Ndjson::ReadFlat(line);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->Size(), 50'002u);
    EXPECT_EQ(Ndjson::Get(*f, "k49999"), "1");
    EXPECT_TRUE(Ndjson::ParseObservation(line).has_value());
    // A string of a million backslash escapes and one of deep brackets are refused or read, never stuck.
    std::string escapes = "{\"note\":\"";
    for (int i = 0; i < 1'000'000; ++i)
        escapes += "\\n";
    EXPECT_EQ(Ndjson::ReadFlat(escapes + "\"}")->Size(), 1u);
    EXPECT_FALSE(Ndjson::ReadFlat(std::string(1'000'000, '[')).has_value());
}

}  // namespace
}  // namespace tommerly::core
