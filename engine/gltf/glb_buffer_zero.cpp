/*
 * Passes a GLB's binary chunk to the glTF parser as if it were an external file, and gives back
 * mapped pages once they have been used. Prepare checks the layout and rewrites the JSON so that
 * the buffer names that file; the parser's callbacks Exists and Read then serve it once.
 * GlbBlockRelease covers the later stage, when meshes read the chunk directly: it counts the uses
 * of each block and drops the block after the last.
 */
#include "engine/gltf/glb_buffer_zero.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/gltf/glb_layout.h"
#include "engine/platform/task_runner.h"

namespace tommerly::engine {

namespace {
constexpr char BinName[] = "glb:buffer-0";
}  // namespace

bool GlbBufferZero::Prepare(const uint8_t* data, size_t size, const Bytes* owner, TaskRunner* tasks) {
    const auto layout = GlbLayout::Read(data, size);
    if (!layout || layout->BinSize == 0) return false;
    const std::string_view json(reinterpret_cast<const char*>(data + layout->JsonOffset), layout->JsonSize);
    const auto buffers = GlbBuffers::Find(json);
    // Only a single buffer without a uri, whose declared length is not zero and fits in the chunk,
    // can be served this way.
    if (!buffers || buffers->Count != 1 || buffers->FirstHasUri || !buffers->FirstByteLength ||
        *buffers->FirstByteLength == 0 || *buffers->FirstByteLength > layout->BinSize)
        return false;
    const std::string_view named = "\"uri\":\"glb:buffer-0\",";
    // When borrowed, the JSON declares a length of 1 and the parser receives one placeholder byte,
    // so the real data is not copied. `{"byteLength":1000}` becomes
    // `{"uri":"glb:buffer-0","byteLength":1}`.
    _borrowed = !buffers->NamesImages && buffers->FirstByteLengthSize > 0 &&
                buffers->FirstByteLengthAt > buffers->FirstMembersAt;
    _json.clear();
    _json.reserve(json.size() + named.size());
    _json.append(json.substr(0, buffers->FirstMembersAt));
    // The buffer has a byteLength, so it has members for the comma to stand before.
    _json.append(named);
    if (_borrowed) {
        _json.append(
            json.substr(buffers->FirstMembersAt, buffers->FirstByteLengthAt - buffers->FirstMembersAt));
        _json.append("1");
        _json.append(json.substr(buffers->FirstByteLengthAt + buffers->FirstByteLengthSize));
    } else {
        _json.append(json.substr(buffers->FirstMembersAt));
    }
    // These pointers are kept, not copied from, so the data, owner and runner must outlive the
    // call to Read.
    _data = data;
    _offset = layout->BinOffset;
    // The declared length is used because the chunk may end in padding.
    _size = static_cast<size_t>(*buffers->FirstByteLength);
    _owner = owner;
    _tasks = tasks;
    _used = false;
    return true;
}

bool GlbBufferZero::Exists(const std::string& path, void* user) {
    return path == BinName && !static_cast<GlbBufferZero*>(user)->_used;
}

bool GlbBufferZero::Read(std::vector<unsigned char>* out, std::string* err, const std::string& path,
                         void* user) {
    auto& bin = *static_cast<GlbBufferZero*>(user);
    // Any other path, or a second read, is refused, so a model cannot pull in files through this
    // callback.
    if (path != BinName || bin._used) {
        if (err) *err += "external file refused: " + path + "\n";
        return false;
    }
    bin._used = true;
    if (bin._borrowed) {
        out->assign(1, 0);
        return true;
    }
    // Fresh pages are faulted in large ones where the system allows it.
    out->reserve(bin._size);
#ifdef MADV_HUGEPAGE
    const auto start = reinterpret_cast<uintptr_t>(out->data());
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    // The start is rounded up and the end down, to stay on whole pages inside the allocation: with
    // 4096-byte pages, 10000 bytes from address 5000 give 8192 to 12288. The advice comes before
    // resize, whose zero-filling touches the pages first.
    const uintptr_t from = (start + page - 1) / page * page, to = (start + bin._size) / page * page;
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
    out->resize(bin._size);
    constexpr size_t Block = 4 << 20;
    // Rounded up, so 9 MiB makes three blocks, the last of 1 MiB. The blocks don't overlap and can
    // be copied in parallel.
    const size_t blocks = (bin._size + Block - 1) / Block;
    auto copy = [&](size_t b) {
        const size_t at = b * Block;
        const size_t n = std::min(Block, bin._size - at);
        std::memcpy(out->data() + at, bin._data + bin._offset + at, n);
        if (bin._owner) bin._owner->DropPages(bin._offset + at, n);
    };
    if (bin._tasks && blocks > 1)
        bin._tasks->ParallelFor(blocks, copy);
    else
        for (size_t b = 0; b < blocks; ++b)
            copy(b);
    return true;
}

GlbBlockRelease::GlbBlockRelease(const tinygltf::Model& m, const Bytes* owner, size_t offset, size_t size)
    : _m(m),
      _owner(owner && owner->IsMapped() ? owner : nullptr),
      _offset(offset),
      _size(size),
      _pending((size + Block - 1) / Block) {
    // Without a mapped owner there is nothing to release, and both counting and Done do nothing.
    if (!_owner) return;
    for (const auto& mesh : m.meshes)
        ForBlocks(mesh, [&](size_t b) { _pending[b].fetch_add(1, std::memory_order_relaxed); });
}

// Call once for each mesh of the model, after its last read of the chunk; a second call would
// upset the counts. Different threads may finish different meshes.
void GlbBlockRelease::Done(const tinygltf::Mesh& mesh) {
    if (!_owner) return;
    ForBlocks(mesh, [&](size_t b) {
        // The old value 1 marks the last use. Acquire-release ordering keeps the other threads'
        // finished reads ahead of the drop.
        if (_pending[b].fetch_sub(1, std::memory_order_acq_rel) == 1)
            _owner->DropPages(_offset + b * Block, std::min(Block, _size - b * Block));
    });
}

// Visits a block once for each reference, repeats included. The constructor and Done share this
// walk, so their counts match.
template <class F>
void GlbBlockRelease::ForBlocks(const tinygltf::Mesh& mesh, F&& f) const {
    auto view = [&](int accessor) {
        if (accessor < 0 || static_cast<size_t>(accessor) >= _m.accessors.size()) return;
        const int v = _m.accessors[static_cast<size_t>(accessor)].bufferView;
        if (v < 0 || static_cast<size_t>(v) >= _m.bufferViews.size()) return;
        const auto& bv = _m.bufferViews[static_cast<size_t>(v)];
        if (bv.buffer != 0 || bv.byteLength == 0 || bv.byteOffset >= _size) return;
        // Clamping by subtraction avoids overflow in offset plus length. Since `end` is exclusive,
        // a view ending exactly on a block boundary leaves the next block out.
        const size_t end = bv.byteOffset + std::min<size_t>(bv.byteLength, _size - bv.byteOffset);
        for (size_t b = bv.byteOffset / Block; b <= (end - 1) / Block; ++b)
            f(b);
    };
    for (const auto& prim : mesh.primitives) {
        for (const auto& a : prim.attributes)
            view(a.second);
        view(prim.indices);
    }
}

}  // namespace tommerly::engine
