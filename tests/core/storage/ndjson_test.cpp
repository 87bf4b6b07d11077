/*
 * Pins down the text form of observations and outbox entries, one JSON object to a line, and what
 * the reader accepts. Writing is checked against exact text and reading against the record that
 * was written, so the two are held to each other. ReadFlat gives the keys with their values as
 * text, and Get, Int and Dbl interpret those. ParseObservation and ParseOutbox build records and
 * add rules for required keys, defaults and refusals, while Load takes many lines, fills an
 * ObservationLog and counts good and broken ones.
 */
#include "core/storage/ndjson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tommerly::core {
namespace {

// The fraction counts ticks of 100 nanoseconds, so it fills seven decimals: 5897932 is written as
// .5897932, and 1 is .0000001. The offset is in minutes, so -570 is -09:30.
DateTimeOffset At(int h, int m, int s, int64_t frac, int offsetMinutes) {
    return DateTimeOffset::FromParts(2025, 3, 14, h, m, s, TimeSpan::FromMinutes(offsetMinutes), frac);
}

// The times are compared together with their offset, since two values can name the same instant
// and still be written differently.
void ExpectSame(const Observation& a, const Observation& b) {
    EXPECT_EQ(a.ElementId, b.ElementId);
    EXPECT_EQ(a.Verdict, b.Verdict);
    EXPECT_EQ(a.MeasuredMm, b.MeasuredMm);
    EXPECT_EQ(a.Note, b.Note);
    EXPECT_EQ(a.Who, b.Who);
    EXPECT_TRUE(a.At.SameClockAndOffset(b.At)) << a.At.LocalTicks() << " vs " << b.At.LocalTicks();
    EXPECT_EQ(a.ModelVersion, b.ModelVersion);
    EXPECT_EQ(a.Scope, b.Scope);
    EXPECT_EQ(a.ScopeId, b.ScopeId);
    EXPECT_EQ(a.ItemId, b.ItemId);
}

TEST(Ndjson, ObservationLineWritesEveryKeyInOrder) {
    Observation bare;
    bare.ElementId = 42;
    bare.At = At(9, 26, 53, 5897932, 60);
    // Fields without a value are written as null and not left out, and the keys have one fixed
    // order, so the whole text can be compared.
    EXPECT_EQ(Ndjson::Line(bare),
              "{\"elementId\":42,\"verdict\":\"None\",\"measuredMm\":null,\"note\":null,\"who\":null,"
              "\"at\":\"2025-03-14T09:26:53.5897932+01:00\",\"modelVersion\":null,\"scope\":null,"
              "\"scopeId\":null,\"itemId\":null}");

    Observation full = bare;
    full.Verdict = Verdict::Avvik;
    full.MeasuredMm = 1196.5;
    full.Note = "Karm \"skjev\"";
    full.Who = "Ola";
    full.ModelVersion = "v3";
    full.Scope = "rom";
    full.ScopeId = "r1";
    full.ItemId = "q1";
    EXPECT_EQ(Ndjson::Line(full),
              "{\"elementId\":42,\"verdict\":\"Avvik\",\"measuredMm\":1196.5,\"note\":\"Karm \\\"skjev\\\"\","
              "\"who\":\"Ola\",\"at\":\"2025-03-14T09:26:53.5897932+01:00\",\"modelVersion\":\"v3\","
              "\"scope\":\"rom\",\"scopeId\":\"r1\",\"itemId\":\"q1\"}");
}

TEST(Ndjson, AwkwardNotesRoundTripAndEscapePerCodeUnit) {
    Observation o;
    // Written as a subtraction because 2147483648 does not fit in a 32-bit int, so the plain
    // literal would have a wider type.
    o.ElementId = -2147483647 - 1;
    o.Verdict = Verdict::Godkjent;
    // The sum is not exactly 0.3; the writer has to give all seventeen digits,
    // 0.30000000000000004, for the same double to come back.
    o.MeasuredMm = 0.1 + 0.2;
    o.Note = std::string("linje 1\nlinje 2\r\n\tinnrykk \"sitat\" C:\\sti /skrå \x01\x08\x0c\x1f\x7f") +
             " ø — \U0001F600 \u2028";
    o.Who = "";
    // The last tick before midnight: a writer or reader that rounds the fraction would move the
    // time to the next day.
    o.At = At(23, 59, 59, 9999999, -570);
    const std::string line = Ndjson::Line(o);
    EXPECT_NE(
        line.find(R"("note":"linje 1\nlinje 2\r\n\tinnrykk \"sitat\" C:\\sti /skrå \u0001\u0008\u000c\u001f)"
                  "\x7f ø — \U0001F600 \u2028\""),
        std::string::npos)
        << line;
    EXPECT_NE(line.find("\"measuredMm\":0.30000000000000004"), std::string::npos) << line;
    EXPECT_NE(line.find("\"elementId\":-2147483648"), std::string::npos);
    EXPECT_NE(line.find("\"who\":\"\""), std::string::npos);
    const auto back = Ndjson::ParseObservation(line);
    ASSERT_TRUE(back.has_value()) << line;
    ExpectSame(*back, o);
    EXPECT_EQ(back->Who, "");  // empty stays empty, not null
}

TEST(Ndjson, ReaderTakesAnyOrderSpacesAndExtraKeys) {
    const std::string line =
        " \t{ \"itemId\" : \"q1\" ,\"extra\":{\"x\":1}}";  // nested values are refused even in unknown keys
    EXPECT_FALSE(Ndjson::ParseObservation(line).has_value());
    // A no-break space and a line separator count as white space between parts. Unknown keys are
    // passed over when their value is simple, hex digits may be in either case, and the escaped
    // pair d83d de00 joins into the single character U+1F600.
    const auto o = Ndjson::ParseObservation(
        "\u00A0{ \"at\" :\"2025-03-14T09:26:53.5897932+01:00\" , \"unknown\": "
        "true,\u2028\"verdict\":\"Godkjent\","
        " \"elementId\" : 7 , \"measuredMm\": -1.5e3, \"note\": \"\\u00e6\\u00F8\\/\\b\\f\\ud83d\\ude00\","
        "\"who\":null, \"skip\": false, \"n\": 12 }\r\n");
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->ElementId, 7);
    EXPECT_EQ(o->Verdict, Verdict::Godkjent);
    EXPECT_EQ(o->MeasuredMm, -1500);
    EXPECT_EQ(o->Note, "æø/\b\f\U0001F600");
    EXPECT_FALSE(o->Who.has_value());
    EXPECT_FALSE(o->Scope.has_value());
    EXPECT_TRUE(o->At.SameClockAndOffset(At(9, 26, 53, 5897932, 60)));
}

TEST(Ndjson, ReaderRefusesWhatIsNotAFlatObject) {
    const std::string at = "\"at\":\"2025-03-14T09:26:53.5897932+01:00\"";
    const std::string good = "{\"verdict\":\"Avvik\"," + at + "}";
    // Shown to pass first, so that the lines built from the same parts fail for what was changed
    // in them.
    ASSERT_TRUE(Ndjson::ParseObservation(good).has_value());
    // Refusal is for the whole line: a fault in the unknown key "n" costs the record although
    // "verdict" and "at" are in order.
    const std::string bad[] = {
        "",
        "   ",
        "{}",
        "{" + at + "}",                           // no verdict
        "{\"verdict\":\"Avvik\"}",                // no at
        "{\"verdict\":\"godkjent\"," + at + "}",  // member names are case-sensitive
        "{\"verdict\":\"Godkjent, Avvik\"," + at + "}",
        "{\"verdict\":\"3\"," + at + "}",  // no such member
        "{\"verdict\":null," + at + "}",
        "{\"verdict\":\"Avvik\",\"at\":\"2025-03-14T09:26:53\"}",  // no offset
        "{\"verdict\":\"Avvik\",\"at\":\"i går\"}",
        "{\"verdict\":\"Avvik\"," + at + ",\"n\":{\"a\":1}}",
        "{\"verdict\":\"Avvik\"," + at + ",\"n\":[1,2]}",
        good + " x",
        good + "}",
        "{\"verdict\":\"Avvik\"," + at + ",}",         // trailing comma
        "{\"verdict\":\"Avvik\"," + at,                // cut off
        "{\"verdict\":\"Avvik\"," + at + " \"n\":1}",  // missing comma
        "{\"verdict\" \"Avvik\"," + at + "}",          // missing colon
        "{verdict:\"Avvik\"," + at + "}",
        "{'verdict':'Avvik'," + at + "}",
        "{\"verdict\":Avvik," + at + "}",
        "{\"verdict\":\"Avvik\"," + at + ",\"n\":}",
        "{\"verdict\":\"Avvik\"," + at + ",\"n\":1.2.3}",
        "{\"verdict\":\"Avvik\"," + at + ",\"n\":0x10}",
        "{\"verdict\":\"Avvik\"," + at + ",\"n\":True}",
        "{\"verdict\":\"Avvik\"," + at + ",\"n\":\"\\x41\"}",  // unknown escape
        "{\"verdict\":\"Avvik\"," + at + ",\"n\":\"\\u12\"}",  // short \u
        "{\"verdict\":\"Avvik\"," + at + ",\"n\":\"\\u12g4\"}",
        "{\"verdict\":\"Avvik\"," + at + ",\"n\":\"abc\\",  // backslash at the end
        "{\"verdict\":\"Avvik\"," + at + ",\"n\":\"abc}",   // no closing quote
        "[" + good + "]",
        "{\"verdict\":\"Avvik\"," + at + "}\n{\"verdict\":\"Avvik\"," + at + "}",
    };
    for (const auto& line : bad)
        EXPECT_FALSE(Ndjson::ParseObservation(line).has_value()) << line;
    // A verdict given as the number of a member is read; surrounding white space too.
    EXPECT_EQ(Ndjson::ParseObservation("{\"verdict\":\"2\"," + at + "}")->Verdict, Verdict::Avvik);
    EXPECT_EQ(Ndjson::ParseObservation("{\"verdict\":\" Godkjent \"," + at + "}")->Verdict,
              Verdict::Godkjent);
}

TEST(Ndjson, ReadFlatKeepsValueTextsAndOverwritesRepeatedKeys) {
    // Ten members give nine keys, because "a" comes twice and the later value wins, even when it
    // is of another type.
    const auto f = Ndjson::ReadFlat(
        "{\"a\":1.50,\"b\":null,\"c\":true,\"a\":\"x\",\"d\":\"\\u "
        "12a\",\"e\":\"\\ud800x\",\"f\":\"\\udc00\","
        "\"g\":\"raw\ttab \x01\",\"h\":-0,\"i\":\"\xFF\"}");
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->Size(), 9u);
    EXPECT_EQ(Ndjson::Get(*f, "a"), "x");
    // Contains is what tells a null from a missing key; Get gives an empty result for both.
    EXPECT_TRUE(f->Contains("b"));
    EXPECT_FALSE(Ndjson::Get(*f, "b").has_value());
    EXPECT_EQ(Ndjson::Get(*f, "c"), "true");
    EXPECT_EQ(Ndjson::Get(*f, "d"), "\u012a");         // four characters that read as hex
    EXPECT_EQ(Ndjson::Get(*f, "e"), "\uFFFDx");        // a lone high half
    EXPECT_EQ(Ndjson::Get(*f, "f"), "\uFFFD");         // a lone low half
    EXPECT_EQ(Ndjson::Get(*f, "g"), "raw\ttab \x01");  // raw control characters are accepted
    EXPECT_EQ(Ndjson::Get(*f, "h"), "-0");
    EXPECT_EQ(Ndjson::Get(*f, "i"), "\uFFFD");  // ill-formed UTF-8 as the decoder would give it
    EXPECT_FALSE(Ndjson::Get(*f, "missing").has_value());

    const auto n = Ndjson::ReadFlat("{\"i\":\" 42 \",\"j\":\"4.2\",\"k\":\"1e3\",\"l\":null,\"m\":\"x\"}");
    ASSERT_TRUE(n.has_value());
    // The conversion works on the text, so a quoted number counts as a number and spaces around it
    // are allowed. Int refuses "4.2" instead of cutting it to 4.
    EXPECT_EQ(Ndjson::Int(*n, "i"), 42);
    EXPECT_FALSE(Ndjson::Int(*n, "j").has_value());
    EXPECT_EQ(Ndjson::Dbl(*n, "j"), 4.2);
    EXPECT_EQ(Ndjson::Dbl(*n, "k"), 1000);
    EXPECT_FALSE(Ndjson::Dbl(*n, "l").has_value());
    EXPECT_FALSE(Ndjson::Dbl(*n, "m").has_value());
    EXPECT_FALSE(Ndjson::Int(*n, "nope").has_value());
    EXPECT_EQ(Ndjson::ReadFlat("{}")->Size(), 0u);
    EXPECT_EQ(Ndjson::ReadFlat(" { } ")->Size(), 0u);
}

TEST(Ndjson, WideObjectsStillOverwriteRepeatedKeys) {
    std::string line = "{";
    for (int i = 0; i < 40; ++i)
        line += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // Makes 42 members on 40 keys. The later null replaces the value of "k39" but leaves the key
    // in place.
    line += "\"k3\":\"again\",\"k39\":null}";
    const auto f = Ndjson::ReadFlat(line);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->Size(), 40u);
    EXPECT_EQ(Ndjson::Get(*f, "k3"), "again");
    EXPECT_EQ(Ndjson::Get(*f, "k20"), "20");
    EXPECT_FALSE(Ndjson::Get(*f, "k39").has_value());
    EXPECT_TRUE(f->Contains("k39"));
}

TEST(Ndjson, OutboxLineRoundTripsWithTheObservationAsPayload) {
    Observation o;
    o.ElementId = 12;
    o.Verdict = Verdict::Godkjent;
    o.Note = "tab\there \"q\" \\";
    o.At = At(9, 0, 0, 1, 60);
    OutboxEntry e;
    e.Id = "0f8fad5bd9cb469fa16570867728950e";
    e.Kind = "observation";
    e.Payload = Ndjson::Line(o);
    e.ProjectId = "361580";
    e.CreatedAt = At(8, 0, 0, 1234567, 0);
    e.State = SendState::Failed;
    e.Attempts = 3;
    e.LastError = "timeout\nretry";
    const std::string line = Ndjson::Line(e);
    // With position 0, rfind can match only at the start, so this checks how the line begins. The
    // quotes of the payload carry a backslash because a JSON line sits inside a JSON string.
    EXPECT_EQ(line.rfind("{\"id\":\"0f8fad5bd9cb469fa16570867728950e\",\"kind\":\"observation\",\"payload\":"
                         "\"{\\\"elementId\\\":12,",
                         0),
              0u)
        << line;
    EXPECT_NE(line.find(",\"projectId\":\"361580\",\"modelVersion\":null,\"createdAt\":\"2025-03-14T08:00:00."
                        "1234567+00:00\","
                        "\"state\":\"Failed\",\"attempts\":3,\"lastError\":\"timeout\\nretry\"}"),
              std::string::npos)
        << line;
    const auto back = Ndjson::ParseOutbox(line);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Id, e.Id);
    EXPECT_EQ(back->Kind, e.Kind);
    EXPECT_EQ(back->Payload, e.Payload);
    EXPECT_EQ(back->ProjectId, e.ProjectId);
    EXPECT_FALSE(back->ModelVersion.has_value());
    EXPECT_TRUE(back->CreatedAt.SameClockAndOffset(e.CreatedAt));
    EXPECT_EQ(back->State, SendState::Failed);
    EXPECT_EQ(back->Attempts, 3);
    EXPECT_EQ(back->LastError, e.LastError);
    ASSERT_TRUE(back->Payload.has_value());
    // Reading the entry has taken off one layer of escaping, so the payload is again a line that
    // parses by itself.
    const auto payload = Ndjson::ParseObservation(*back->Payload);
    ASSERT_TRUE(payload.has_value());
    ExpectSame(*payload, o);
}

TEST(Ndjson, OutboxReaderDefaultsAndRefusals) {
    const std::string created = "\"createdAt\":\"2025-03-14T08:00:00.0000000+00:00\"";
    // Just "id" and "createdAt" are required; the rest gets a default or stays empty.
    const auto minimal = Ndjson::ParseOutbox("{\"id\":\"a\"," + created + "}");
    ASSERT_TRUE(minimal.has_value());
    EXPECT_EQ(minimal->State, SendState::Pending);
    EXPECT_EQ(minimal->Attempts, 0);
    EXPECT_FALSE(minimal->Kind.has_value());
    EXPECT_FALSE(minimal->Payload.has_value());
    EXPECT_FALSE(minimal->LastError.has_value());
    EXPECT_EQ(Ndjson::ParseOutbox("{\"id\":\"a\",\"state\":null," + created + "}")->State,
              SendState::Pending);
    EXPECT_EQ(Ndjson::ParseOutbox("{\"id\":\"a\",\"state\":\"1\"," + created + "}")->State, SendState::Sent);
    // A count that is not a whole number gives 0 and the entry is kept, and 2.5 is not cut to 2. A
    // state that names no member is treated more strictly: it refuses the line.
    EXPECT_EQ(Ndjson::ParseOutbox("{\"id\":\"a\",\"attempts\":\"x\"," + created + "}")->Attempts, 0);
    EXPECT_EQ(Ndjson::ParseOutbox("{\"id\":\"a\",\"attempts\":2.5," + created + "}")->Attempts, 0);
    // The plain literals are wrapped in std::string because a braced list in a range-for needs one
    // type for all its elements.
    for (const std::string& line : {
             "{\"id\":\"\"," + created + "}",
             "{\"id\":null," + created + "}",
             "{" + created + "}",
             std::string("{\"id\":\"a\"}"),
             "{\"id\":\"a\",\"state\":\"sent\"," + created + "}",
             "{\"id\":\"a\",\"state\":\"Done\"," + created + "}",
             "{\"id\":\"a\",\"state\":\"7\"," + created + "}",
             std::string("{\"id\":\"a\",\"createdAt\":\"2025-03-14\"}"),
         })
        EXPECT_FALSE(Ndjson::ParseOutbox(line).has_value()) << line;
}

// "kind" and "payload" may be null; a null stays null through reading and writing again.
TEST(Ndjson, NullKindAndPayloadStayNull) {
    // Laid out just as the writer does it, with seven decimals and the keys in its order, so the
    // result can be compared with the input as a whole.
    const std::string line =
        "{\"id\":\"a\",\"kind\":null,\"payload\":null,\"projectId\":null,\"modelVersion\":null,"
        "\"createdAt\":\"2025-03-14T08:00:00.0000000+00:00\",\"state\":\"Pending\",\"attempts\":0,"
        "\"lastError\":null}";
    const auto e = Ndjson::ParseOutbox(line);
    ASSERT_TRUE(e.has_value());
    EXPECT_FALSE(e->Kind.has_value());
    EXPECT_FALSE(e->Payload.has_value());
    EXPECT_EQ(Ndjson::Line(*e), line);
    // An empty text is not null.
    const std::string empty =
        "{\"id\":\"a\",\"kind\":\"\",\"payload\":\"\","
        "\"createdAt\":\"2025-03-14T08:00:00.0000000+00:00\"}";
    const auto blank = Ndjson::ParseOutbox(empty);
    ASSERT_TRUE(blank.has_value());
    EXPECT_EQ(blank->Kind, "");
    EXPECT_EQ(blank->Payload, "");
    EXPECT_NE(Ndjson::Line(*blank).find("\"kind\":\"\",\"payload\":\"\","), std::string::npos);
}

// No line holds a number JSON does not have: a measured value that is not finite is no measured value,
// whether it comes from the caller or from a file.
TEST(Ndjson, NonFiniteMeasuredValuesAreNoMeasuredValue) {
    const double inf = std::numeric_limits<double>::infinity();
    Observation o;
    o.ElementId = 7;
    o.Verdict = Verdict::Godkjent;
    o.At = At(10, 0, 0, 0, 120);
    for (const double v : {inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
        o.MeasuredMm = v;
        const std::string line = Ndjson::Line(o);
        EXPECT_NE(line.find("\"measuredMm\":null,"), std::string::npos) << v << ": " << line;
        // Num applies the rule by itself, so it also holds for lines built directly with Writer.
        EXPECT_EQ(Ndjson::Writer().Num("v", v).Done(), "{\"v\":null}") << v;
    }
    // The first two are proper JSON but too large for a double; the others are not JSON numbers at
    // all. Both kinds lose just the value and keep the line, unlike 0x10 or True, which refuse it.
    for (const char* text : {"1e400", "-1e400", "Infinity", "-Infinity", "NaN"}) {
        const std::string line =
            "{\"elementId\":7,\"verdict\":\"Godkjent\",\"measuredMm\":" + std::string(text) +
            ",\"at\":\"2025-03-14T10:00:00.0000000+02:00\"}";
        const auto back = Ndjson::ParseObservation(line);
        ASSERT_TRUE(back.has_value()) << line;
        EXPECT_FALSE(back->MeasuredMm.has_value()) << text;
        EXPECT_NE(Ndjson::Line(*back).find("\"measuredMm\":null,"), std::string::npos) << text;
        EXPECT_FALSE(Ndjson::Dbl(*Ndjson::ReadFlat(line), "measuredMm").has_value()) << text;
    }
}

TEST(Ndjson, LoadCountsGoodAndBrokenLinesAndSkipsBlankOnes) {
    Observation o;
    o.ElementId = 5;
    o.Verdict = Verdict::Avvik;
    o.At = At(10, 0, 0, 0, 120);
    const std::string good = Ndjson::Line(o);
    // Two good lines, one cut in half and two blank ones, which go into neither count: hence 2 and
    // 1.
    const std::vector<std::string> lines = {"", good, " \t", good.substr(0, good.size() / 2), good};
    ObservationLog log;
    EXPECT_EQ(Ndjson::Load(lines, log), (Ndjson::LoadCount{2, 1}));
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(log.Current(5)->Verdict, Verdict::Avvik);
    // Both entries are kept in the log but concern element 5, so this counts elements and not
    // entries.
    EXPECT_EQ(log.AvvikCount(), 1);
    const std::vector<std::string> none;
    // The counts are for this call alone; the two entries already in the log do not add to them.
    EXPECT_EQ(Ndjson::Load(none, log), (Ndjson::LoadCount{0, 0}));
}

TEST(Ndjson, NumbersReadBackBitForBit) {
    // The list holds the largest double and the smallest one above zero, and values such as 2.0 /
    // 3 that have no short decimal form.
    const double values[] = {0,       -0.0,
                             1,       -1,
                             598,     1196.5,
                             1e15,    1e21,
                             1e-7,    0.1,
                             2.0 / 3, 1.7976931348623157e308,
                             5e-324,  123456789012345.6};
    for (const double v : values) {
        const std::string line = Ndjson::Writer().Num("v", v).Done();
        const auto f = Ndjson::ReadFlat(line);
        ASSERT_TRUE(f.has_value()) << line;
        const auto back = Ndjson::Dbl(*f, "v");
        ASSERT_TRUE(back.has_value()) << line;
        EXPECT_EQ(*back, v) << line;
        // 0 and -0.0 compare equal, so a lost sign would pass the check above.
        EXPECT_EQ(std::signbit(*back), std::signbit(v)) << line;
    }
    // An empty value still writes its key, with null after it.
    EXPECT_EQ(Ndjson::Writer().Num("a", 42).Num("b", std::nullopt).Str("c", std::nullopt).Done(),
              "{\"a\":42,\"b\":null,\"c\":null}");
    EXPECT_EQ(Ndjson::Writer().Done(), "{}");
}

}  // namespace
}  // namespace tommerly::core
