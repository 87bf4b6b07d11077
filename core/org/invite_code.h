#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/secure_random.h"

namespace tommerly::core {

// Guest invite codes: 26 symbols of Crockford's Base32 carrying 128 random bits, shown in groups of four.
class InviteCode {
  public:
    static constexpr std::string_view Alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

    // A fresh code from 16 bytes of `randomBytes`, most significant bit first; the last symbol carries three
    // random bits and two zero bits. Throws std::invalid_argument "an invite code needs 16 random bytes" when
    // the source gives fewer.
    static std::string New(const RandomBytes& randomBytes = Secure);
    // n bytes from the operating system's cryptographically secure generator.
    static std::vector<uint8_t> Secure(size_t n);
    // Upper case without spaces, "-" and "_", with I and L read as 1 and O as 0; anything else is kept, so a
    // mistyped symbol still fails to match.
    static std::string Normalise(std::string_view typed);
    // The normalised code in runs of four joined by "-".
    static std::string Grouped(std::string_view code);
};

}  // namespace tommerly::core
