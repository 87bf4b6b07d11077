#include "app/storage/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "engine/platform/data_flush.h"

namespace tommerly::app {
namespace {

namespace fs = std::filesystem;

IoResult Failure(std::string_view what, const std::string& path, int err) {
    IoResult r;
    r.Error = std::string(what) + " " + path + ": " + std::error_code(err, std::generic_category()).message();
    r.NotFound = err == ENOENT;
    return r;
}

// Closes on every path out of a function.
class Fd {
  public:
    explicit Fd(int fd) : _fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (_fd >= 0) ::close(_fd);
    }
    int Get() const { return _fd; }
    bool Valid() const { return _fd >= 0; }
    // Closes now so that a late write error reported by close is seen; 0 or an errno.
    int Close() {
        const int fd = _fd;
        _fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

  private:
    int _fd;
};

int OpenRetrying(const std::string& path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// 0 or an errno.
int WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

// Makes a new or renamed entry in `folder` durable. Some file systems cannot flush a folder; they keep their
// entries by other means.
IoResult SyncFolder(const std::string& folder) {
    const std::string f = folder.empty() ? "." : folder;
    Fd dir(OpenRetrying(f, O_RDONLY | O_DIRECTORY));
    if (!dir.Valid()) return Failure("open", f, errno);
    if (::fsync(dir.Get()) != 0 && errno != EINVAL && errno != ENOTSUP) return Failure("fsync", f, errno);
    return {};
}

std::string ParentOf(const std::string& path) {
    return fs::path(path).parent_path().string();
}

}  // namespace

IoResult DurableFile::Read(const std::string& path, std::string& content) {
    content.clear();
    Fd fd(OpenRetrying(path, O_RDONLY | O_NOFOLLOW));
    if (!fd.Valid()) return Failure("open", path, errno);
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Failure("read", path, errno);
        }
        if (n == 0) break;
        content.append(buffer, static_cast<size_t>(n));
    }
    return {};
}

IoResult DurableFile::Replace(const std::string& path, std::string_view content, unsigned mode) {
    const std::string tmp = path + ".tmp";
    {
        // Made afresh, never opened through whatever already has the name: a temporary file left by an
        // interrupted save, or a link planted there, is removed (the link itself, not what it points to).
        constexpr int Create = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
        int raw = OpenRetrying(tmp, Create, static_cast<mode_t>(mode));
        if (raw < 0 && errno == EEXIST) {
            if (::unlink(tmp.c_str()) != 0) return Failure("remove", tmp, errno);
            raw = OpenRetrying(tmp, Create, static_cast<mode_t>(mode));
        }
        Fd fd(raw);
        if (!fd.Valid()) return Failure("open", tmp, errno);
        int err = WriteAll(fd.Get(), content);
        IoResult failed;
        if (err != 0) {
            failed = Failure("write", tmp, err);
        } else if (::fsync(fd.Get()) != 0) {
            failed = Failure("fsync", tmp, errno);
        } else if ((err = fd.Close()) != 0) {
            failed = Failure("close", tmp, err);
        }
        if (!failed.Ok()) {
            ::unlink(tmp.c_str());
            return failed;
        }
    }
    // The one step that swaps old for new: there is never a moment without a whole file at `path`.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const IoResult failed = Failure("rename", tmp, errno);
        ::unlink(tmp.c_str());
        return failed;
    }
    IoResult synced = SyncFolder(ParentOf(path));
    if (synced.Ok()) engine::DataFlush::Wrote();
    return synced;
}

IoResult DurableFile::AppendLine(const std::string& path, std::string_view line) {
    // Read access too: the last byte tells whether the previous write was torn. A link in the file's place
    // is refused, not followed.
    int raw = OpenRetrying(path, O_RDWR | O_APPEND | O_NOFOLLOW);
    const bool created = raw < 0 && errno == ENOENT;
    if (created) raw = OpenRetrying(path, O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW, 0644);
    if (raw < 0) return Failure("open", path, errno);
    Fd fd(raw);

    std::string data;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) return Failure("stat", path, errno);
    if (st.st_size > 0) {
        char last = '\n';
        ssize_t n;
        do {
            n = ::pread(fd.Get(), &last, 1, st.st_size - 1);
        } while (n < 0 && errno == EINTR);
        if (n < 0) return Failure("read", path, errno);
        if (n == 1 && last != '\n') data.push_back('\n');
    }
    data.append(line);
    data.push_back('\n');

    if (const int err = WriteAll(fd.Get(), data); err != 0) return Failure("write", path, err);
    if (::fsync(fd.Get()) != 0) return Failure("fsync", path, errno);
    if (const int err = fd.Close(); err != 0) return Failure("close", path, err);
    IoResult synced = created ? SyncFolder(ParentOf(path)) : IoResult{};
    if (synced.Ok()) engine::DataFlush::Wrote();
    return synced;
}

IoResult DurableFile::Remove(const std::string& path) {
    if (::unlink(path.c_str()) != 0) return errno == ENOENT ? IoResult{} : Failure("unlink", path, errno);
    IoResult synced = SyncFolder(ParentOf(path));
    if (synced.Ok()) engine::DataFlush::Wrote();
    return synced;
}

IoResult DurableFile::EnsureFolder(const std::string& path) {
    fs::path sofar;
    for (const fs::path& part : fs::path(path).lexically_normal()) {
        if (part.empty()) continue;
        const fs::path parent = sofar;
        sofar /= part;
        const std::string s = sofar.string();
        // The root is there (the browser's file system answers mkdir("/") with EINVAL, not EEXIST).
        if (s == "/") continue;
        if (::mkdir(s.c_str(), 0755) == 0) {
            if (IoResult r = SyncFolder(parent.string()); !r.Ok()) return r;
            engine::DataFlush::Wrote();
            continue;
        }
        if (errno != EEXIST) return Failure("mkdir", s, errno);
        struct stat st {};
        if (::stat(s.c_str(), &st) != 0) return Failure("stat", s, errno);
        if (!S_ISDIR(st.st_mode)) return Failure("mkdir", s, ENOTDIR);
    }
    return {};
}

}  // namespace tommerly::app
