#include "support/glb_edit.h"

#include <cstdint>

namespace tommerly::testing {
namespace {

uint32_t Le32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
    return v;
}

std::string Le32(size_t v) {
    std::string b(4, '\0');
    for (size_t i = 0; i < 4; ++i)
        b[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return b;
}

}  // namespace

std::string WithGlbJson(const std::string& glb, const std::function<void(nlohmann::json&)>& edit) {
    const uint32_t size = Le32(glb, 12);
    nlohmann::json doc = nlohmann::json::parse(glb.substr(20, size));
    edit(doc);
    std::string text = doc.dump();
    // Chunks are 4-byte aligned; the JSON chunk is padded with spaces.
    while (text.size() % 4 != 0)
        text += ' ';
    const std::string rest = glb.substr(20 + size);
    return glb.substr(0, 8) + Le32(20 + text.size() + rest.size()) + Le32(text.size()) + glb.substr(16, 4) +
           text + rest;
}

}  // namespace tommerly::testing
