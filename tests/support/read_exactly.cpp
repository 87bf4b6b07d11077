/*
 * Collects a fixed number of bytes from a descriptor that may hand them over in several smaller
 * parts.
 */
#include "support/read_exactly.h"

#include <unistd.h>

#include <cerrno>

namespace tommerly::testing {

bool ReadExactly(int fd, void* into, size_t size) {
    size_t got = 0;
    auto* p = static_cast<char*>(into);
    while (got < size) {
        const ssize_t n = ::read(fd, p + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        // Zero is the end of the stream, below zero an error; bytes already read stay in the
        // buffer.
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace tommerly::testing
