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

}  // namespace
}  // namespace tommerly::core
