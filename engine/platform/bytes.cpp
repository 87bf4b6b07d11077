/*
 * Keeps the bytes in one of two storages, a vector or a private read-only mapping, and a non-null
 * `_map` decides which one counts. Every unmapping goes through Release, which move assignment,
 * TakeVector and MapFile call before they let go of an old mapping. MapFile touches `out` only
 * once the new mapping exists, so a failed call leaves its earlier bytes in place.
 */
#include "engine/platform/bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace tommerly::engine {

// The source is left with a null map, so its destructor does not unmap pages that now belong here.
Bytes::Bytes(Bytes&& o) noexcept
    : _vector(std::move(o._vector)),
      _map(std::exchange(o._map, nullptr)),
      _mapSize(std::exchange(o._mapSize, 0)) {}

Bytes& Bytes::operator=(Bytes&& o) noexcept {
    if (this != &o) {
        Release();
        _vector = std::move(o._vector);
        _map = std::exchange(o._map, nullptr);
        _mapSize = std::exchange(o._mapSize, 0);
    }
    return *this;
}

void Bytes::Release() {
    if (_map) ::munmap(const_cast<uint8_t*>(_map), _mapSize);
    _map = nullptr;
    _mapSize = 0;
    // Swapping with a temporary frees the memory at once, where clear() would keep the capacity.
    std::vector<uint8_t>().swap(_vector);
}

void Bytes::DropPages(size_t offset, size_t length) const {
    if (!_map || offset >= _mapSize) return;
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    // The length is clamped before it is added, so a huge one cannot overflow the sum.
    const size_t end = std::min(_mapSize, offset + std::min(length, _mapSize - offset));
    // The start rounds up and the end down, which spares pages shared with bytes outside the
    // range: with 4096-byte pages, offset 100 and length 10000 in a larger file drop 4096 to 8192.
    const size_t from = (offset + page - 1) / page * page;
    // A range reaching the end of the mapping takes the partly filled last page too, as no other
    // bytes of the file share it.
    const size_t to = end == _mapSize ? end : end / page * page;
    if (to <= from) return;
    // A private read-only mapping of a file: dropped pages come back unchanged from the file.
    ::madvise(const_cast<uint8_t*>(_map) + from, to - from, MADV_DONTNEED);
}

std::vector<uint8_t> Bytes::TakeVector() {
    if (!_map) return std::exchange(_vector, {});
    std::vector<uint8_t> copy(_map, _map + _mapSize);
    Release();
    return copy;
}

bool Bytes::MapFile(const std::string& path, Bytes& out, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // mmap refuses a length of zero, so an empty file is turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        error = "not a mappable file: " + path;
        ::close(fd);
        return false;
    }
    void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    // Saved first because close may overwrite errno.
    const int mapErrno = errno;
    ::close(fd);  // the mapping keeps the file
    if (p == MAP_FAILED) {
        error = "cannot map " + path + ": " + std::strerror(mapErrno);
        return false;
    }
    ::madvise(p, static_cast<size_t>(st.st_size), MADV_WILLNEED);
    out.Release();
    out._map = static_cast<const uint8_t*>(p);
    out._mapSize = static_cast<size_t>(st.st_size);
    return true;
}

}  // namespace tommerly::engine
