#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/common/secure_random.h"

namespace tommerly::server {

// A device's key to the service, "<selector>.<secret>": 16 and 32 random bytes as lowercase hexadecimal.
// The service keeps the selector, which finds the device's row, and the SHA-256 of the secret, never the
// secret itself; a presented secret is hashed and compared with the stored hash in constant time, so neither
// a stolen database nor response timing gives a usable token away.
class DeviceToken {
  public:
    static constexpr size_t SelectorBytes = 16;
    static constexpr size_t SecretBytes = 32;

    struct Issued {
        std::string Text;  // handed to the device once, never stored
        std::string Selector;
        std::string SecretHash;  // SHA-256 of the secret, lowercase hexadecimal
    };
    // A fresh token from `source`; absent when the source gives fewer bytes than asked for.
    static std::optional<Issued> Issue(const core::RandomBytes& source = core::SecureRandomBytes);

    struct Parts {
        std::string Selector;
        std::string Secret;
    };
    // The two halves of a token in the issued form; absent for anything else.
    static std::optional<Parts> Split(std::string_view text);
    // The token of an "Authorization: Bearer <token>" header value; absent when there is none.
    static std::optional<std::string_view> FromBearer(std::string_view authorization);

    static std::string Hash(std::string_view secret);
    // Whether `secret` hashes to `storedHash`, in time that does not depend on where they differ.
    static bool Matches(std::string_view secret, std::string_view storedHash);
};

}  // namespace tommerly::server
