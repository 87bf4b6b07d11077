#pragma once

#include <optional>
#include <string_view>

namespace tommerly::core {

// The JSON chunk of a glTF binary container (the first chunk, right after the 12-byte header), which names
// the model's nodes, meshes and accessors. Absent when the header or the chunk header does not describe
// the bytes given.
struct GlbJson {
    static std::optional<std::string_view> Chunk(std::string_view glb);
};

}  // namespace tommerly::core
