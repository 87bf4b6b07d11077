/*
 * Creates, reads and writes 16-byte identifiers. `TryParse` and `Text` both put the high four bits
 * first, so parsed text is written back unchanged except for letter case.
 */
#include "core/common/guid.h"

#include <stdexcept>

namespace tommerly::core {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Guid Guid::New(const RandomBytes& source) {
    // An empty `source` gives no bytes and so ends in the same exception as a short one, instead
    // of std::bad_function_call.
    const std::vector<uint8_t> random = source ? source(16) : std::vector<uint8_t>{};
    if (random.size() < 16) throw std::invalid_argument("a GUID needs 16 random bytes");
    Bytes b{};
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = random[i];
    // The low four bits stay random: 0xAB becomes 0x4B.
    b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4: random
    b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // the standard variant
    return Guid(b);
}

std::optional<Guid> Guid::TryParse(std::string_view text) {
    // Checked first, since the loop reads up to index 31.
    if (text.size() != 32) return std::nullopt;
    Bytes b{};
    for (size_t i = 0; i < b.size(); ++i) {
        const int hi = HexValue(text[2 * i]);
        const int lo = HexValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        b[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return Guid(b);
}

std::string Guid::Text() const {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (uint8_t v : _bytes) {
        out += Digits[v >> 4];
        out += Digits[v & 0x0F];
    }
    return out;
}

}  // namespace tommerly::core
