/*
 * Maps enum numbers to names through a table indexed by number, and back; a number outside the
 * table prints as digits but is refused when read.
 */
#include "core/common/enum_text.h"

#include <gtest/gtest.h>

namespace tommerly::core {
namespace {

constexpr std::string_view Names[] = {"None", "Godkjent", "Avvik"};

TEST(EnumText, NamesAndNumbersBothWays) {
    EXPECT_EQ(EnumText::Name(1, Names), "Godkjent");
    EXPECT_EQ(EnumText::Name(3, Names), "3");
    EXPECT_EQ(EnumText::Name(-1, Names), "-1");
    struct Case {
        const char* in;
        std::optional<int> exact, anyCase;
    };
    // Blanks around the text, U+00A0 included, are dropped, and a number is read only if it
    // indexes the three names, so 2 passes and 3 does not.
    const Case cases[] = {
        {"Avvik", 2, 2},
        {" Godkjent\u00A0", 1, 1},
        {"avvik", std::nullopt, 2},
        {"AVVIK", std::nullopt, 2},
        {"2", 2, 2},
        {" +1 ", 1, 1},
        {"3", std::nullopt, std::nullopt},
        {"-1", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"Avvik2", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EnumText::Parse(c.in, Names), c.exact) << '"' << c.in << '"';
        EXPECT_EQ(EnumText::ParseIgnoringAsciiCase(c.in, Names), c.anyCase) << '"' << c.in << '"';
    }
}

}  // namespace
}  // namespace tommerly::core
