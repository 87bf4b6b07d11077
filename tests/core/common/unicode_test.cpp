/*
 * Checks the conversion between UTF-8 and UTF-16, letter-case mapping, character classes and
 * trimming against exact expected text. Ill-formed input is treated as data and not as an error:
 * conversion turns it into U+FFFD, and the tests count how many come out, while the trims hand
 * stray bytes back unchanged. Mapping exists for whole strings and for single characters, and the
 * two can give different results for the same letter. The tests share no state and can run in any
 * order.
 */
#include "core/common/unicode.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace tommerly::core {
namespace {

TEST(Unicode, Utf16RoundTripCountsAstralCharactersAsTwoUnits) {
    // Four characters take one unit each and the emoji takes two, so the size is 6 and the
    // surrogate pair sits at indexes 3 and 4.
    const std::string text = "bø—\U0001F600x";
    const std::u16string units = Unicode::ToUtf16(text);
    ASSERT_EQ(units.size(), 6u);
    EXPECT_EQ(units[1], u'ø');
    EXPECT_EQ(units[3], 0xD83D);
    EXPECT_EQ(units[4], 0xDE00);
    EXPECT_EQ(Unicode::ToUtf8(units), text);
}

TEST(Unicode, IllFormedInputBecomesReplacementCharacters) {
    // The literal is split in two because a hex escape swallows every hex digit after it; written
    // together, the b would become part of the escape.
    EXPECT_EQ(Unicode::ToUtf8(Unicode::ToUtf16("a\xFF"
                                               "b")),
              "a\uFFFDb");
    EXPECT_EQ(Unicode::ToUtf8(Unicode::ToUtf16("\xC3")), "\uFFFD");                      // cut off
    EXPECT_EQ(Unicode::ToUtf8(Unicode::ToUtf16("\xED\xA0\x80")), "\uFFFD\uFFFD\uFFFD");  // encoded surrogate
    EXPECT_EQ(Unicode::ToUtf8(Unicode::ToUtf16("\xC0\xAF")), "\uFFFD\uFFFD");            // overlong
    EXPECT_EQ(Unicode::ToUtf8(std::u16string{u'a', char16_t(0xD800), u'b'}), "a\uFFFDb");
    // A low surrogate followed by a high one makes no pair, so each is replaced on its own.
    EXPECT_EQ(Unicode::ToUtf8(std::u16string{char16_t(0xDC00), char16_t(0xD800)}), "\uFFFD\uFFFD");
}

TEST(Unicode, InvariantCaseMapsNorwegianLetters) {
    EXPECT_EQ(Unicode::ToUpperInvariant("Vinduer og dører"), "VINDUER OG DØRER");
    EXPECT_EQ(Unicode::ToUpperInvariant("æøå"), "ÆØÅ");
    EXPECT_EQ(Unicode::ToLowerInvariant("ÆØÅ Linbakken EN"), "æøå linbakken en");
    EXPECT_EQ(Unicode::ToLowerInvariant("I"), "i");  // no Turkish dotless i
    EXPECT_EQ(Unicode::ToUpperInvariant("a\xFF"), "A\uFFFD");
}

// Invariant upper case maps each character to one character; nothing grows or joins.
TEST(Unicode, InvariantUpperCaseMapsCharacterByCharacter) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Straße", "STRAßE"},
        {"ß", "ß"},
        {"\uFB01ne", "\uFB01NE"},      // the ligature fi has no one-character capital
        {"\u0149", "\u0149"},          // n preceded by apostrophe likewise
        {"\u01C5", "\u01C4"},          // a title-case pair has its capital
        {"\u1F80", "\u1F88"},          // Greek with a subscript iota keeps it as one character
        {"\U00010428", "\U00010400"},  // beyond the first plane
        {"vinduer og dører", "VINDUER OG DØRER"},
        {"a\xFF", "A\uFFFD"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Unicode::ToUpperInvariant(c.in), c.out) << c.in;
}

TEST(Unicode, TryNextTellsIllFormedBytesFromAWrittenReplacement) {
    // Byte layout: a at 0, the bad byte at 1, a cut-off sequence at 2 and 3, x at 4, a written
    // U+FFFD at 5 to 7, and the emoji at 8 to 11.
    const std::string s = "a\xFF\xE2\x82x\uFFFD\U0001F600";
    std::vector<std::pair<std::optional<char32_t>, size_t>> read;
    // The loop has no increment of its own: TryNext moves i past what it read. It must advance on
    // ill-formed bytes too, or the loop would not end.
    for (size_t i = 0; i < s.size();) {
        const auto c = Unicode::TryNext(s, i);
        read.emplace_back(c, i);
    }
    // Each pair holds the result and the offset after it. The two bytes of the cut-off sequence
    // are read as one step, from 2 to 4, with no value, whereas the written U+FFFD yields a value.
    const std::vector<std::pair<std::optional<char32_t>, size_t>> expected = {
        {U'a', 1}, {std::nullopt, 2},         {std::nullopt, 4},
        {U'x', 5}, {Unicode::Replacement, 8}, {U'\U0001F600', 12}};
    EXPECT_EQ(read, expected);
}

TEST(Unicode, SimpleCaseMappingKeepsOneCharacterForOne) {
    EXPECT_EQ(Unicode::ToUpperSimple(U'å'), U'Å');
    EXPECT_EQ(Unicode::ToUpperSimple(U'ø'), U'Ø');
    EXPECT_EQ(Unicode::ToLowerSimple(U'Æ'), U'æ');
    EXPECT_EQ(Unicode::ToUpperSimple(U'7'), U'7');
    EXPECT_EQ(Unicode::ToUpperSimple(U'ß'), U'ß');
    // The single-character mapping has room for one result and drops the dot; the string mapping
    // below keeps it as a combining mark.
    EXPECT_EQ(Unicode::ToLowerSimple(U'\u0130'), U'i');
    EXPECT_EQ(Unicode::ToLowerInvariant("\u0130"), "i\u0307");
    EXPECT_EQ(Unicode::ToUpperSimple(char32_t(0xD800)), char32_t(0xD800));
}

TEST(Unicode, AsciiCaseFoldingLeavesOtherBytesAlone) {
    EXPECT_TRUE(Unicode::EqualsIgnoringAsciiCase("PerEnhet", "perENHET"));
    EXPECT_TRUE(Unicode::EqualsIgnoringAsciiCase("", ""));
    EXPECT_FALSE(Unicode::EqualsIgnoringAsciiCase("Dør", "DØR"));
    EXPECT_FALSE(Unicode::EqualsIgnoringAsciiCase("nan", "nann"));
    // Setting or clearing the case bit without first checking for a letter would make these two
    // equal.
    EXPECT_FALSE(Unicode::EqualsIgnoringAsciiCase("[", "{"));  // 0x5B and 0x7B differ by 32 too
}

TEST(Unicode, CharacterClasses) {
    for (const char32_t c : {U'a', U'Ø', U'å', U'ß', U'Ж', U'中'})
        EXPECT_TRUE(Unicode::IsLetter(c)) << static_cast<uint32_t>(c);
    for (const char32_t c : {U'1', U'-', U'_', U' ', U'.', char32_t(0xD800)})
        EXPECT_FALSE(Unicode::IsLetter(c)) << static_cast<uint32_t>(c);
    EXPECT_TRUE(Unicode::IsDigit(U'7'));
    EXPECT_TRUE(Unicode::IsDigit(U'٣'));  // Arabic-Indic three
    EXPECT_FALSE(Unicode::IsDigit(U'²'));
    for (const char32_t c : {U' ', U'\t', U'\n', U'\r', char32_t(0x0B), char32_t(0x0C), char32_t(0x85),
                             char32_t(0xA0), char32_t(0x2028), char32_t(0x3000), char32_t(0x2009)})
        EXPECT_TRUE(Unicode::IsWhiteSpace(c)) << static_cast<uint32_t>(c);
    // Zero-width space and the byte order mark are invisible but do not count as white space.
    for (const char32_t c : {U'a', char32_t(0x200B), char32_t(0xFEFF), char32_t(0)})
        EXPECT_FALSE(Unicode::IsWhiteSpace(c)) << static_cast<uint32_t>(c);
}

TEST(Unicode, TrimAndBlankUseUnicodeWhiteSpace) {
    EXPECT_TRUE(Unicode::IsBlank(""));
    EXPECT_TRUE(Unicode::IsBlank(" \t\u00A0\u2028"));
    EXPECT_FALSE(Unicode::IsBlank(" x "));
    EXPECT_EQ(Unicode::Trim("\u00A0 Hus 15 \n"), "Hus 15");
    EXPECT_EQ(Unicode::Trim("ø"), "ø");
    EXPECT_EQ(Unicode::Trim("   "), "");
    EXPECT_EQ(Unicode::Trim("å\u3000"), "å");
    EXPECT_EQ(Unicode::Trim(" x\xA0"), "x\xA0");  // a stray byte is no white space
}

TEST(Unicode, AsciiTrimTakesOnlyTabToCarriageReturnAndSpace) {
    EXPECT_EQ(Unicode::TrimAscii("\t 12 \r\n\v\f"), "12");
    EXPECT_EQ(Unicode::TrimAscii("\u00A012\u2028"), "\u00A012\u2028");
    // 0x1F lies just below the space, so a test for "space or lower" would wrongly remove it.
    EXPECT_EQ(Unicode::TrimAscii(" \x1F "), "\x1F");
    EXPECT_EQ(Unicode::TrimAscii("  "), "");
}

}  // namespace
}  // namespace tommerly::core
