#include "core/model/element_list_reader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/common/unicode.h"

namespace tommerly::core {
namespace {

bool WellFormed(const std::string& s) {
    return core::Unicode::ToUtf8(core::Unicode::ToUtf16(s)) == s;
}

// The package text is read as UTF-8 with every ill-formed byte sequence taken as U+FFFD, so one bad byte in a
// label costs that character, not the model.
TEST(ElementListReader, IllFormedBytesInTextsReadAsReplacementCharacters) {
    struct Case {
        const char* what;
        std::string label;
        std::string expected;
    };
    const Case cases[] = {
        {"a lone byte", "Vegg \xFF", "Vegg \uFFFD"},
        {"a cut-off character", "Vegg \xC3", "Vegg \uFFFD"},
        {"an encoded surrogate", "\xED\xA0\x80x", "\uFFFD\uFFFD\uFFFDx"},
        {"an overlong slash", "a\xC0\xAF", "a\uFFFD\uFFFD"},
        {"well-formed text", "Vindu ø — 1", "Vindu ø — 1"},
    };
    for (const Case& c : cases) {
        const std::string text = "[{\"id\": 3, \"label_no\": \"" + c.label + "\", \"name\": \"" + c.label +
                                 "\", \"spec\": {\"mark\": \"" + c.label + "\"}}]";
        std::vector<core::ElementPtr> read;
        ASSERT_NO_THROW(read = ElementListReader::Read(text)) << c.what;
        ASSERT_EQ(read.size(), 1u) << c.what;
        EXPECT_EQ(read[0]->LabelNo, c.expected) << c.what;
        EXPECT_EQ(read[0]->Name, c.expected) << c.what;
        ASSERT_TRUE(read[0]->Spec) << c.what;
        EXPECT_EQ(read[0]->Spec->Mark, c.expected) << c.what;
    }
}

// What the list is refused for, in words; and no refusal carries bytes that are not UTF-8.
TEST(ElementListReader, RefusalsSayWhatIsWrong) {
    struct Case {
        std::string text;
        std::string message;  // a part of the message
    };
    const Case cases[] = {
        {"[{\"id\": 1.5}]", "\"id\" must be a whole number"},
        {"[{\"id\": -0.25}]", "\"id\" must be a whole number"},
        {"[{\"id\": 4294967296}]", "\"id\" is outside the 32-bit range"},
        {"[{\"id\": -2147483649}]", "\"id\" is outside the 32-bit range"},
        {"[{\"id\": 3e10}]", "\"id\" is outside the 32-bit range"},
        {"[{\"id\": \"7\"}]", "\"id\" must be a whole number"},
        {"[\xFF]", "parse error"},
        {"[{\"label_no\": \"\xC3\"} \xE2\x82]", "parse error"},
        {"[{\"label_no\": \"ø\xF0\x9F\"", "parse error"},
    };
    for (const Case& c : cases) {
        try {
            ElementListReader::Read(c.text);
            ADD_FAILURE() << "read: " << c.text;
        } catch (const std::invalid_argument& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.message), std::string::npos) << c.text << ": " << message;
            EXPECT_TRUE(WellFormed(message)) << c.text << ": " << message;
        }
    }
    // A whole number written with a point is still a whole number.
    const auto read = ElementListReader::Read("[{\"id\": 2.0}, {\"id\": -2147483648}]");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->Id, 2);
    EXPECT_EQ(read[1]->Id, -2147483647 - 1);
}

// The reader is a JSON reader of its own: every form JSON allows reads as JSON means it, whatever is not
// JSON is refused, and what the list does not know is passed over however deep it goes.
TEST(ElementListReader, ReadsJsonAsJsonMeansIt) {
    const auto read = ElementListReader::Read(
        " \t\r\n[{\"id\": 4, \"name\": \"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\\u00e5\\u20AC\\ud83d\\ude00\\u0041\","
        " \"extra\": [1, [2, {\"x\": null, \"y\": [true, false]}], {}, []], \"label_en\": \"ignored\","
        " \"dims_mm\": [0, -0.5E-1, 1e2, 12.75e+1, 9007199254740993, -3],"
        " \"spec\": {\"size\": [1190, 1190.5], \"sill\": 0, \"count\": 0, \"unknown\": {\"deep\": [[]]}}},"
        " {\"id\": -2147483648, \"kind\": null, \"spec\": null}] \n");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->Id, 4);
    EXPECT_EQ(read[0]->Name, "a\"b\\c/d\b\f\n\r\t\u00e5\u20AC\U0001F600A");
    ASSERT_TRUE(read[0]->DimsMm);
    EXPECT_EQ(*read[0]->DimsMm, (std::vector<double>{0, -0.05, 100, 127.5, 9007199254740992.0, -3}));
    ASSERT_TRUE(read[0]->Spec);
    EXPECT_EQ(read[0]->Spec->Size, (std::vector<double>{1190, 1190.5}));
    EXPECT_EQ(read[0]->Spec->Sill, 0.0) << "a sill of 0 is stated";
    EXPECT_FALSE(read[0]->Spec->Count) << "a count of 0 is none";
    EXPECT_EQ(read[1]->Id, -2147483647 - 1);
    EXPECT_EQ(read[1]->Kind, "");
    EXPECT_FALSE(read[1]->Spec);

    // Nesting far deeper than a call stack would bear, inside a key the list does not know.
    const std::string deep =
        "[{\"id\": 1, \"extra\": " + std::string(200000, '[') + std::string(200000, ']') + "}]";
    EXPECT_EQ(ElementListReader::Read(deep).size(), 1u);

    const char* notJson[] = {
        "",
        "   ",
        "[{\"id\": 1}] x",
        "[{\"id\": 1},]",
        "[{\"id\": 1,}]",
        "[{\"id\": 1 \"node\": \"n\"}]",
        "[{\"id\" 1}]",
        "[{id: 1}]",
        "[{\"id\": 01}]",
        "[{\"id\": 1.}]",
        "[{\"id\": .5}]",
        "[{\"id\": -}]",
        "[{\"id\": 1e}]",
        "[{\"id\": +1}]",
        "[{\"id\": tru}]",
        "[{\"id\": nul}]",
        "[{\"name\": \"\\x\"}]",
        "[{\"name\": \"\\u12g4\"}]",
        "[{\"name\": \"\\ud800\"}]",
        "[{\"name\": \"\\udc00\"}]",
        "[{\"name\": \"\\ud800\\u0041\"}]",
        "[{\"name\": \"a\nb\"}]",
        "[{\"name\": \"open",
        "[{\"id\": 1}",
        "[{\"id\": 1e999}]",
    };
    for (const char* text : notJson) {
        try {
            ElementListReader::Read(text);
            ADD_FAILURE() << "read: " << text;
        } catch (const std::invalid_argument& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("parse error"), std::string::npos) << text << ": " << message;
            EXPECT_TRUE(WellFormed(message)) << text << ": " << message;
        }
    }
}

}  // namespace
}  // namespace tommerly::core
