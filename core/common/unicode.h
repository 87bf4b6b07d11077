#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tommerly::core {

// Text is UTF-8 everywhere; rules stated per UTF-16 code unit work on `ToUtf16`. Case mapping and character
// classes follow ICU's root (culture-independent) rules.
class Unicode {
  public:
    static constexpr char32_t Replacement = 0xFFFD;

    // Ill-formed UTF-8 becomes U+FFFD, one per maximal ill-formed subsequence.
    static std::u16string ToUtf16(std::string_view utf8);
    // A lone surrogate becomes U+FFFD.
    static std::string ToUtf8(std::u16string_view utf16);

    // The code point starting at byte `i`, advancing `i` past it; ill-formed input gives U+FFFD and advances
    // by at least one byte. `i` must be below `s.size()`.
    static char32_t Next(std::string_view s, size_t& i);
    // As `Next`, but nothing where the bytes at `i` are ill-formed, so that a caller can keep them as they
    // are; a U+FFFD spelt out in the text reads as itself.
    static std::optional<char32_t> TryNext(std::string_view s, size_t& i);
    static void Append(std::string& out, char32_t c);
    // Whether `s` is well-formed UTF-8 throughout.
    static bool IsWellFormed(std::string_view s);
    // `s` with every ill-formed sequence replaced by U+FFFD as `Next` reads it; well-formed text comes back
    // unchanged. Any text shown or logged that may hold outside bytes goes through this.
    static std::string ToWellFormed(std::string_view s);

    // The culture-independent upper case, one character to one (the simple mapping below): "Straße" →
    // "STRAßE". Ill-formed bytes become U+FFFD.
    static std::string ToUpperInvariant(std::string_view s);
    // The culture-independent lower case by the full mapping of the root locale (U+0130 → "i̇").
    static std::string ToLowerInvariant(std::string_view s);
    // Simple case mapping, one code point to one: "ß" stays "ß". Comparing typed text character by character
    // uses these.
    static char32_t ToUpperSimple(char32_t c);
    static char32_t ToLowerSimple(char32_t c);
    // Only A–Z and a–z fold; every other byte must be the same.
    static bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

    // General category L (letters) and Nd (decimal digits); surrogate halves are neither.
    static bool IsLetter(char32_t c);
    static bool IsDigit(char32_t c);
    static bool IsLetterOrDigit(char32_t c) { return IsLetter(c) || IsDigit(c); }
    // The Unicode White_Space property: tab to carriage return, space, U+0085, U+00A0, U+2028 and the like.
    static bool IsWhiteSpace(char32_t c);

    // Tab to carriage return and space: the padding number and date texts may carry.
    static constexpr bool IsAsciiWhiteSpace(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

    // Empty or only white space.
    static bool IsBlank(std::string_view s);
    // Without white space at either end.
    static std::string_view Trim(std::string_view s);
    // Without ASCII white space at either end; other bytes, U+00A0 included, stay.
    static std::string_view TrimAscii(std::string_view s);
};

}  // namespace tommerly::core
