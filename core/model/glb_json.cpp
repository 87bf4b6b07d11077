#include "core/model/glb_json.h"

#include <cstdint>

namespace tommerly::core {
namespace {

uint32_t Le32(std::string_view s, size_t at) {
    const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(s[at + i])); };
    return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

constexpr uint32_t Magic = 0x46546C67;      // "glTF"
constexpr uint32_t JsonChunk = 0x4E4F534A;  // "JSON"

}  // namespace

std::optional<std::string_view> GlbJson::Chunk(std::string_view glb) {
    if (glb.size() < 20 || Le32(glb, 0) != Magic || Le32(glb, 4) != 2) return std::nullopt;
    const uint32_t length = Le32(glb, 8);
    if (length > glb.size() || length < 20) return std::nullopt;
    const uint32_t chunk = Le32(glb, 12);
    if (Le32(glb, 16) != JsonChunk || chunk > length - 20) return std::nullopt;
    return glb.substr(20, chunk);
}

}  // namespace tommerly::core
