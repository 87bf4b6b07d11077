#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/secure_random.h"

namespace tommerly::core {

// A 128-bit identifier. Its text form is 32 lowercase hexadecimal digits without hyphens, bytes in order.
class Guid {
  public:
    using Bytes = std::array<uint8_t, 16>;

    constexpr Guid() = default;
    explicit constexpr Guid(const Bytes& bytes) : _bytes(bytes) {}

    // A random (version 4) GUID from 16 bytes of `source`. Throws std::invalid_argument
    // "a GUID needs 16 random bytes" when the source gives fewer.
    static Guid New(const RandomBytes& source = SecureRandomBytes);

    // Reads 32 hexadecimal digits (either case) and nothing else.
    static std::optional<Guid> TryParse(std::string_view text);

    std::string Text() const;
    const Bytes& Value() const { return _bytes; }

    bool operator==(const Guid&) const = default;

  private:
    Bytes _bytes{};
};

}  // namespace tommerly::core
