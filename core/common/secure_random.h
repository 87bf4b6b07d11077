#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tommerly::core {

// A source of random bytes: asked for n bytes, it answers with them. A shorter answer means the source
// failed; callers that need a full answer check its length. Tests pass a source of fixed bytes.
using RandomBytes = std::function<std::vector<uint8_t>(size_t n)>;

// n bytes from the operating system's cryptographically secure generator. Blocks only until the generator is
// seeded at boot. Fewer bytes (possibly none) only when the system refuses the request.
std::vector<uint8_t> SecureRandomBytes(size_t n);

}  // namespace tommerly::core
