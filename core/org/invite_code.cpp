#include "core/org/invite_code.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <stdexcept>

namespace tommerly::core {
namespace {

void AppendUtf8(std::string& out, UChar32 c) {
    uint8_t buf[U8_MAX_LENGTH];
    int32_t n = 0;
    U8_APPEND_UNSAFE(buf, n, c);  // c is a valid code point
    out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
}

}  // namespace

std::string InviteCode::New(const RandomBytes& randomBytes) {
    const std::vector<uint8_t> bytes = randomBytes ? randomBytes(16) : std::vector<uint8_t>{};
    if (bytes.size() < 16) throw std::invalid_argument("an invite code needs 16 random bytes");
    const auto bit = [&bytes](size_t i) { return i < 128 ? (bytes[i / 8] >> (7 - i % 8)) & 1 : 0; };
    std::string code;
    code.reserve(26);
    for (size_t i = 0; i < 26; ++i) {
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
    const auto* p = reinterpret_cast<const uint8_t*>(typed.data());
    const int32_t n = static_cast<int32_t>(typed.size());
    for (int32_t i = 0; i < n;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(p, i, n, c);
        if (c < 0) {
            out.append(typed.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
            continue;
        }
        c = u_toupper(c);
        if (c == ' ' || c == '-' || c == '_') continue;
        if (c == 'I' || c == 'L')
            c = '1';
        else if (c == 'O')
            c = '0';
        AppendUtf8(out, c);
    }
    return out;
}

std::string InviteCode::Grouped(std::string_view code) {
    const std::string normal = Normalise(code);
    std::string out;
    out.reserve(normal.size() + normal.size() / 4);
    // Runs of four UTF-16 units, never cutting a character in two.
    int units = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(normal.data());
    const int32_t n = static_cast<int32_t>(normal.size());
    for (int32_t i = 0; i < n;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(p, i, n, c);
        if (units >= 4) {
            out += '-';
            units = 0;
        }
        out.append(normal, static_cast<size_t>(start), static_cast<size_t>(i - start));
        units += c > 0xFFFF ? 2 : 1;
    }
    return out;
}

}  // namespace tommerly::core
