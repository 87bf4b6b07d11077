/*
 * Holds parse futures in a map under normalised paths; taking one also erases it, so a parse goes
 * to one reader only.
 */
#include "engine/gltf/model_shelf.h"

#include <filesystem>

namespace tommerly::engine {

std::string ModelShelf::KeyOf(const std::string& fileOrAddress) {
    std::string path = fileOrAddress;
    if (path.rfind("file://", 0) == 0) path.erase(0, 7);
    return std::filesystem::path(path).lexically_normal().string();
}

std::optional<std::shared_future<GltfParse>> ModelShelf::Take(const std::string& file) {
    const auto it = _parses.find(KeyOf(file));
    if (it == _parses.end()) return std::nullopt;
    auto parse = std::move(it->second);
    _parses.erase(it);
    return parse;
}

void ModelShelf::Put(const std::string& file, std::shared_future<GltfParse> parse) {
    _parses[KeyOf(file)] = std::move(parse);
}

}  // namespace tommerly::engine
