#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tommerly::house_gen {

// The two files of a model bundle, in memory.
struct HouseFiles {
    static constexpr const char* ModelFile = "model.glb";
    static constexpr const char* BundleFile = "elements.json";

    std::string ModelGlb;
    std::string ElementsJson;

    // Both files of `dir`; on failure none, with the reason in `error`.
    static std::optional<HouseFiles> ReadFrom(const std::filesystem::path& dir, std::string& error);
    // Writes each file beside itself first and renames it into place, so a reader never sees half a file.
    bool WriteTo(const std::filesystem::path& dir, std::string& error) const;
    // The names of the files whose bytes differ from `other`'s.
    std::vector<std::string> DifferingFiles(const HouseFiles& other) const;
};

}  // namespace tommerly::house_gen
