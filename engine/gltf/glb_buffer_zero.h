#pragma once

#include <tiny_gltf.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/platform/bytes.h"

namespace tommerly::engine {

class TaskRunner;

// How buffer 0 of a glTF binary reaches the meshes without the file being held twice. The parser's own way
// copies the whole binary chunk while the whole file is held; instead buffer 0 is handed to the parser under
// a name only this reader answers (the parser's file callbacks `Exists` and `Read`). Without pictures in the
// file (which the parser would point into buffer 0) the parser gets a one-byte stand-in and the meshes read
// buffer 0 in the container itself (`Borrowed`); with pictures it is copied once, side by side, and the
// copied pages of a mapped file go as they are copied. Only the plain case is taken: one buffer, stored in
// the container, its length stated and within the chunk; for any other file `Prepare` says no.
class GlbBufferZero {
  public:
    bool Prepare(const uint8_t* data, size_t size, const Bytes* owner, TaskRunner* tasks);

    // The container's JSON with buffer 0 named for the callbacks.
    const std::string& Json() const { return _json; }
    bool Borrowed() const { return _borrowed; }
    // Buffer 0's bytes in the container, and where they start in it.
    std::span<const uint8_t> InContainer() const { return {_data + _offset, _size}; }
    size_t Offset() const { return _offset; }

    // The parser's file callbacks, `user` being this object: they answer buffer 0's name, once.
    static bool Exists(const std::string& path, void* user);
    static bool Read(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user);

  private:
    std::string _json;
    const uint8_t* _data = nullptr;
    size_t _offset = 0;
    size_t _size = 0;
    bool _borrowed = false;
    const Bytes* _owner = nullptr;
    TaskRunner* _tasks = nullptr;
    bool _used = false;
};

// Buffer 0's bytes in a mapped container, let go block by block as soon as every mesh that reads a block is
// made, so that the file is not held whole beside the meshes. Counts are per mesh and view, so a view read
// twice is counted twice; a block read again after it went is read back from the file. Nothing for bytes held
// in memory.
class GlbBlockRelease {
  public:
    GlbBlockRelease(const tinygltf::Model& m, const Bytes* owner, size_t offset, size_t size);
    // Safe from any thread.
    void Done(const tinygltf::Mesh& mesh);

  private:
    static constexpr size_t Block = 4 << 20;

    template <class F>
    void ForBlocks(const tinygltf::Mesh& mesh, F&& f) const;

    const tinygltf::Model& _m;
    const Bytes* _owner;
    size_t _offset, _size;
    std::vector<std::atomic<int>> _pending;
};

}  // namespace tommerly::engine
