#include "core/common/secure_random.h"

#include <sys/random.h>
#if defined(__EMSCRIPTEN__)
#include <unistd.h>

#include <algorithm>
#endif

#include <cerrno>

namespace tommerly::core {

std::vector<uint8_t> SecureRandomBytes(size_t n) {
    std::vector<uint8_t> out(n);
    size_t got = 0;
    while (got < n) {
        // Large requests may be answered in parts, and a signal may cut one short.
#if defined(__EMSCRIPTEN__)
        // The browser's crypto.getRandomValues through getentropy (the web build has no getrandom), at most
        // 256 bytes a call.
        const size_t part = std::min<size_t>(n - got, 256);
        const ssize_t r = getentropy(out.data() + got, part) == 0 ? static_cast<ssize_t>(part) : -1;
#else
        const ssize_t r = getrandom(out.data() + got, n - got, 0);
#endif
        if (r < 0) {
            if (errno == EINTR) continue;
            break;
        }
        got += static_cast<size_t>(r);
    }
    out.resize(got);
    return out;
}

}  // namespace tommerly::core
