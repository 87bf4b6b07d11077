#include "core/common/secure_random.h"

#include <sys/random.h>

#include <cerrno>

namespace tommerly::core {

std::vector<uint8_t> SecureRandomBytes(size_t n) {
    std::vector<uint8_t> out(n);
    size_t got = 0;
    while (got < n) {
        // Large requests may be answered in parts, and a signal may cut one short.
        const ssize_t r = getrandom(out.data() + got, n - got, 0);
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
