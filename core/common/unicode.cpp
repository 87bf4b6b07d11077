/*
 * Decodes, encodes, case-maps, classifies and trims text. Next reads one code point and moves the
 * caller's index, and Append writes one; between them broken input turns into U+FFFD. Loops built
 * on Next have no step of their own and rely on it to move forward. Case mapping beyond ASCII
 * comes from ICU, and the one piece of shared state is a case map opened when first needed.
 */
#include "core/common/unicode.h"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>

#include <memory>
#include <stdexcept>

namespace tommerly::core {
namespace {

struct CaseMapCloser {
    void operator()(UCaseMap* m) const { ucasemap_close(m); }
};

// One case map for the root locale, made on first use and kept for the life of the program.
UCaseMap* RootCaseMap() {
    // Initialising a local static is thread-safe, and if opening the map throws, the next call
    // tries again.
    static const std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
        UErrorCode err = U_ZERO_ERROR;
        UCaseMap* m = ucasemap_open("", 0, &err);
        if (U_FAILURE(err)) throw std::runtime_error(std::string("ICU case map: ") + u_errorName(err));
        return std::unique_ptr<UCaseMap, CaseMapCloser>(m);
    }();
    return map.get();
}

using CaseFn = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

// Maps a whole string with the ICU function `fn`, or byte by byte with `ascii` when no byte is
// 0x80 or above. The short route needs neither ICU nor cleaning.
std::string MapCase(std::string_view s, CaseFn fn, char (*ascii)(char)) {
    bool allAscii = true;
    for (const char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            allAscii = false;
            break;
        }
    }
    if (allAscii) {
        std::string out(s);
        for (char& c : out)
            c = ascii(c);
        return out;
    }
    // ICU leaves ill-formed bytes alone; clean them first so the result is well-formed UTF-8.
    std::string clean;
    clean.reserve(s.size());
    for (size_t i = 0; i < s.size();)
        Unicode::Append(clean, Unicode::Next(s, i));
    // Mapping can change the byte length, hence the spare room. On overflow ICU still reports the
    // length it needs: 10 clean bytes give a buffer of 18, and if the result takes 20, the second
    // attempt gets exactly 20.
    std::string out(clean.size() + 8, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode err = U_ZERO_ERROR;
        const int32_t n = fn(RootCaseMap(), out.data(), static_cast<int32_t>(out.size()), clean.data(),
                             static_cast<int32_t>(clean.size()), &err);
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<size_t>(n), '\0');
            continue;
        }
        // An exactly filled buffer only raises a warning about the missing terminator, which is no
        // failure. On a real error the text comes back cleaned but with its case unchanged.
        if (U_FAILURE(err)) return clean;
        out.resize(static_cast<size_t>(n));
        return out;
    }
    return clean;
}

char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

}  // namespace

// The lead byte gives the length, the top bits and the range of the second byte; each later byte
// adds six bits. For "å", C3 A5, that is 0x03 shifted by six, plus 0x25, which makes U+00E5.
char32_t Unicode::Next(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int length;
    char32_t c;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // C0 and C1 could only begin overlong forms of ASCII, so they end in the last branch, together
    // with stray continuation bytes and F5 to FF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        c = b0 & 0x0F;
        // A lower second byte would spell a code point that fits in two bytes.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;  // no encoded surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        c = b0 & 0x07;
        // Below 90 the form would be overlong; after F4, anything above 8F would pass U+10FFFF.
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        ++i;
        return Replacement;
    }
    size_t j = i + 1;
    for (int k = 1; k < length; ++k, ++j) {
        // The text ends inside a character, so the bytes read so far count as one ill-formed
        // sequence.
        if (j >= s.size()) {
            i = j;
            return Replacement;
        }
        const auto b = static_cast<unsigned char>(s[j]);
        const unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
        if (b < min || b > max) {
            i = j;  // the offending byte starts the next sequence
            return Replacement;
        }
        c = (c << 6) | (b & 0x3F);
    }
    i = j;
    return c;
}

std::optional<char32_t> Unicode::TryNext(std::string_view s, size_t& i) {
    const size_t start = i;
    const char32_t c = Next(s, i);
    // Next gives U+FFFD both for broken bytes and for a real U+FFFD, so the bytes it consumed
    // decide which one it was.
    if (c == Replacement && s.substr(start, i - start) != "\uFFFD") return std::nullopt;
    return c;
}

bool Unicode::IsWellFormed(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
        } else if (!TryNext(s, i)) {
            return false;
        }
    }
    return true;
}

std::string Unicode::ToWellFormed(std::string_view s) {
    if (IsWellFormed(s)) return std::string(s);
    std::string out;
    // One stray byte can grow into the three bytes of U+FFFD, so this size is a first guess and
    // not a limit.
    out.reserve(s.size() + 8);
    for (size_t i = 0; i < s.size();)
        Append(out, Next(s, i));
    return out;
}

// Writes the shortest form, with six bits in each continuation byte. Surrogates and values past
// U+10FFFF are written as U+FFFD, so the appended bytes are well-formed.
void Unicode::Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        if (c >= 0xD800 && c <= 0xDFFF) c = Replacement;
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c <= 0x10FFFF) {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        Append(out, Replacement);
    }
}

std::u16string Unicode::ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t c = Next(utf8, i);
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // The offset from 0x10000 is split into two halves of ten bits: U+1F600 leaves 0xF600,
            // which gives D83D and DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    return out;
}

std::string Unicode::ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        // Only a high half directly followed by a low half is a pair. The bound is tested before
        // the next unit is read.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            Append(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else {
            Append(out, u);  // a lone surrogate becomes U+FFFD there
        }
    }
    return out;
}

std::string Unicode::ToUpperInvariant(std::string_view s) {
    // Character by character: "ß" has no one-character capital and stays, where the full mapping writes "SS".
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.push_back(AsciiUpper(static_cast<char>(b)));
            ++i;
            continue;
        }
        Append(out, ToUpperSimple(Next(s, i)));
    }
    return out;
}

// The full mapping can change the number of characters, so positions in the result need not match
// those in `s`.
std::string Unicode::ToLowerInvariant(std::string_view s) {
    return MapCase(s, ucasemap_utf8ToLower, AsciiLower);
}

char32_t Unicode::ToUpperSimple(char32_t c) {
    return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
}

char32_t Unicode::ToLowerSimple(char32_t c) {
    return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

// ASCII folding keeps the byte count, so different lengths settle it at once. "Å" and "å" differ
// here.
bool Unicode::EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

bool Unicode::IsLetter(char32_t c) {
    return u_isalpha(static_cast<UChar32>(c)) != 0;
}

bool Unicode::IsDigit(char32_t c) {
    return u_isdigit(static_cast<UChar32>(c)) != 0;
}

bool Unicode::IsWhiteSpace(char32_t c) {
    if (c < 0x80) return IsAsciiWhiteSpace(static_cast<char>(c));
    return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
}

bool Unicode::IsBlank(std::string_view s) {
    return Trim(s).empty();
}

// Returns a view into `s`, valid only as long as that text. Ill-formed bytes read as U+FFFD, which
// is no white space, so they stop the trimming.
std::string_view Unicode::Trim(std::string_view s) {
    size_t start = 0;
    while (start < s.size()) {
        size_t j = start;
        // Next moves the copy `j`, so the first character to keep is not skipped.
        if (!IsWhiteSpace(Next(s, j))) break;
        start = j;
    }
    size_t end = s.size();
    while (end > start) {
        // Step back to the first byte of the last character.
        size_t first = end - 1;
        // Continuation bytes start with the bits 10, and a character has at most three of them. In
        // "a" plus U+00A0, bytes 61 C2 A0, this steps from index 2 to 1.
        while (first > start && (static_cast<unsigned char>(s[first]) & 0xC0) == 0x80 && end - first < 4)
            --first;
        size_t j = first;
        const char32_t c = Next(s, j);
        if (j != end) {
            // Not one well-formed character: the last byte stands alone (and is no white space).
            break;
        }
        if (!IsWhiteSpace(c)) break;
        end = first;
    }
    return s.substr(start, end - start);
}

// Single bytes are enough here, since no byte of a multi-byte character falls in the ASCII range.
std::string_view Unicode::TrimAscii(std::string_view s) {
    while (!s.empty() && IsAsciiWhiteSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsAsciiWhiteSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

}  // namespace tommerly::core
