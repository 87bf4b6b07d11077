/*
 * Makes device tokens, takes them apart and checks them, keeping no state between calls. Going
 * out, random bytes become a selector, a secret and the secret's hash. Coming in, a header value
 * passes through FromBearer, Split and Matches in that order. Issue and Matches share Hash, so the
 * stored and the presented text are formed alike.
 */
#include "server/access/device_token.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace tommerly::server {
namespace {

std::string Hex(const uint8_t* bytes, size_t n) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        // The high half goes first, so the byte 0xa5 becomes "a5".
        out += Digits[bytes[i] >> 4];
        out += Digits[bytes[i] & 15];
    }
    return out;
}

bool IsLowerHex(std::string_view s, size_t length) {
    if (s.size() != length) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

std::optional<DeviceToken::Issued> DeviceToken::Issue(const core::RandomBytes& source) {
    const std::vector<uint8_t> bytes = source(SelectorBytes + SecretBytes);
    // Hex reads 48 bytes below with no check of its own, so a short buffer must stop here.
    if (bytes.size() < SelectorBytes + SecretBytes) return std::nullopt;
    Issued t;
    t.Selector = Hex(bytes.data(), SelectorBytes);
    const std::string secret = Hex(bytes.data() + SelectorBytes, SecretBytes);
    t.Text = t.Selector + "." + secret;
    // The hash covers the 64 hexadecimal characters, not the 32 raw bytes, because Split hands
    // Matches that same text.
    t.SecretHash = Hash(secret);
    return t;
}

std::optional<DeviceToken::Parts> DeviceToken::Split(std::string_view text) {
    // A second dot would fall into the secret and fail the digit check; a good token is 32 + 1 +
    // 64 = 97 characters.
    const size_t dot = text.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view selector = text.substr(0, dot);
    const std::string_view secret = text.substr(dot + 1);
    if (!IsLowerHex(selector, SelectorBytes * 2) || !IsLowerHex(secret, SecretBytes * 2)) return std::nullopt;
    return Parts{std::string(selector), std::string(secret)};
}

std::optional<std::string_view> DeviceToken::FromBearer(std::string_view authorization) {
    constexpr std::string_view Scheme = "Bearer ";
    if (authorization.size() <= Scheme.size() || authorization.substr(0, Scheme.size()) != Scheme)
        return std::nullopt;
    // The result is a view into the header text, which must outlive it.
    return authorization.substr(Scheme.size());
}

std::string DeviceToken::Hash(std::string_view secret) {
    std::array<uint8_t, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(secret.data(), secret.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("DeviceToken::Hash(): SHA-256 is not available");
    return Hex(digest.data(), length);
}

bool DeviceToken::Matches(std::string_view secret, std::string_view storedHash) {
    const std::string presented = Hash(secret);
    // Both are hexadecimal SHA-256 texts of fixed length; a stored value of another length never matches.
    if (presented.size() != storedHash.size()) return false;
    return CRYPTO_memcmp(presented.data(), storedHash.data(), presented.size()) == 0;
}

}  // namespace tommerly::server
