#include "app/storage/package_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tommerly::app {

IoResult PackageFile::Read(const std::string& path, std::string& content) {
    content.clear();
    IoResult r;
    auto fail = [&](const char* what, int err) {
        r.Error =
            std::string(what) + " " + path + ": " + std::error_code(err, std::generic_category()).message();
        r.NotFound = err == ENOENT;
        return r;
    };
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail("open", errno);
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return fail("read", err);
        }
        if (n == 0) break;
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return r;
}

}  // namespace tommerly::app
