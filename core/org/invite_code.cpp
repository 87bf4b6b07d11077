/*
 * Makes invite codes from random bytes, reduces typed codes to one comparable form and splits
 * codes for display. Grouped normalises first, and Normalise drops hyphens again, so a grouped
 * code typed back compares equal to the code it came from.
 */
#include "core/org/invite_code.h"

#include <stdexcept>

#include "core/common/unicode.h"

namespace tommerly::core {

std::string InviteCode::New(const RandomBytes& randomBytes) {
    // An empty function counts as a source of no bytes and ends in the exception; bytes past the
    // sixteenth are ignored.
    const std::vector<uint8_t> bytes = randomBytes ? randomBytes(16) : std::vector<uint8_t>{};
    if (bytes.size() < 16) throw std::invalid_argument("an invite code needs 16 random bytes");
    // Bit 0 is the top bit of byte 0. The 26 symbols ask for 130 bits, so indexes 128 and 129 read
    // as 0 instead of running past the bytes.
    const auto bit = [&bytes](size_t i) { return i < 128 ? (bytes[i / 8] >> (7 - i % 8)) & 1 : 0; };
    std::string code;
    code.reserve(26);
    for (size_t i = 0; i < 26; ++i) {
        // Bytes FF 00 give 11111 = 31, "Z", then 11100 = 28, "W".
        unsigned v = 0;
        for (size_t b = 0; b < 5; ++b)
            v = (v << 1) | static_cast<unsigned>(bit(5 * i + b));
        code += Alphabet[v];
    }
    return code;
}

std::vector<uint8_t> InviteCode::Secure(size_t n) {
    return SecureRandomBytes(n);
}

std::string InviteCode::Normalise(std::string_view typed) {
    std::string out;
    out.reserve(typed.size());
    for (size_t i = 0; i < typed.size();) {
        const size_t start = i;
        const auto c = Unicode::TryNext(typed, i);
        if (!c) {
            // Undecodable bytes are kept, so damaged input does not shrink into a matching code.
            out.append(typed.substr(start, i - start));
            continue;
        }
        char32_t upper = Unicode::ToUpperSimple(*c);
        if (upper == ' ' || upper == '-' || upper == '_') continue;
        // Runs after upper-casing, so "il-O2" becomes "1102".
        if (upper == 'I' || upper == 'L')
            upper = '1';
        else if (upper == 'O')
            upper = '0';
        Unicode::Append(out, upper);
    }
    return out;
}

std::string InviteCode::Grouped(std::string_view code) {
    const std::string normal = Normalise(code);
    std::string out;
    out.reserve(normal.size() + normal.size() / 4);
    // Runs of four UTF-16 units, never cutting a character in two.
    int units = 0;
    for (size_t i = 0; i < normal.size();) {
        const size_t start = i;
        const auto c = Unicode::TryNext(normal, i);
        // Written only when another character follows, so no code ends in "-"; 26 symbols give six
        // runs of four and one of two.
        if (units >= 4) {
            out += '-';
            units = 0;
        }
        out.append(normal, start, i - start);
        units += c && *c > 0xFFFF ? 2 : 1;
    }
    return out;
}

}  // namespace tommerly::core
