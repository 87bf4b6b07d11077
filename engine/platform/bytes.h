#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tommerly::engine {

// A read-only block of bytes that owns its storage: either a vector or a read-only mapping of a file. Mapping
// a large package file costs neither a zero-filled buffer nor a copy; the pages come straight from the file
// cache. Mapping is for the read-only app package only: a file that another process truncates under a mapping
// faults on access. Move-only.
class Bytes {
  public:
    Bytes() = default;
    explicit Bytes(std::vector<uint8_t> v) : _vector(std::move(v)) {}
    Bytes(Bytes&& o) noexcept;
    Bytes& operator=(Bytes&& o) noexcept;
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;
    ~Bytes() { Release(); }

    // Maps the whole of a regular file; false with the reason in `error` when it cannot (then read it
    // instead).
    static bool MapFile(const std::string& path, Bytes& out, std::string& error);

    const uint8_t* data() const { return _map ? _map : _vector.data(); }
    size_t size() const { return _map ? _mapSize : _vector.size(); }
    bool empty() const { return size() == 0; }
    bool IsMapped() const { return _map != nullptr; }

    // The bytes as a vector: moved out when they are one, copied from a mapping.
    std::vector<uint8_t> TakeVector();
    // Gives up the storage now.
    void Release();
    // Lets the system take back the pages of a mapped file that lie wholly inside [offset, offset + length):
    // they stop counting against the process and are read from the file again if touched. Nothing for bytes
    // held in memory.
    void DropPages(size_t offset, size_t length) const;

  private:
    std::vector<uint8_t> _vector;
    const uint8_t* _map = nullptr;
    size_t _mapSize = 0;
};

}  // namespace tommerly::engine
