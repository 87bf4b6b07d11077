/*
 * Loads and stores the model and bundle files as raw bytes, so two sets can be compared exactly.
 * Reading and writing both take the model first and stop at the first failure, leaving a reason in
 * the caller's error string. Writing goes through a temporary file in the target folder that is
 * renamed over the real name once its bytes are complete.
 */
#include "tools/house_gen/house_files.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace tommerly::house_gen {

namespace {

std::optional<std::string> Read(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path.string();
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    return bytes;
}

bool Write(const std::filesystem::path& path, const std::string& bytes, std::string& error) {
    std::filesystem::path partial = path;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the last buffered bytes, so the test below covers a failed open, a short
        // write and a failed flush together. Testing before the close would miss a disk that fills
        // up on the final flush.
        out.close();
        if (!out) {
            error = "cannot write " + partial.string();
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        error = "cannot move " + partial.string() + " into place: " + ec.message();
        // The message is already built, so ec can be reused here; the result of this clean-up is
        // not reported.
        std::filesystem::remove(partial, ec);
        return false;
    }
    return true;
}

}  // namespace

std::optional<HouseFiles> HouseFiles::ReadFrom(const std::filesystem::path& dir, std::string& error) {
    auto model = Read(dir / ModelFile, error);
    if (!model) return std::nullopt;
    auto bundle = Read(dir / BundleFile, error);
    if (!bundle) return std::nullopt;
    return HouseFiles{std::move(*model), std::move(*bundle)};
}

bool HouseFiles::WriteTo(const std::filesystem::path& dir, std::string& error) const {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "cannot make " + dir.string() + ": " + ec.message();
        return false;
    }
    // The bundle is attempted only once the model is in place. Each rename covers one file, not
    // the pair.
    return Write(dir / ModelFile, ModelGlb, error) && Write(dir / BundleFile, ElementsJson, error);
}

std::vector<std::string> HouseFiles::DifferingFiles(const HouseFiles& other) const {
    std::vector<std::string> out;
    if (ModelGlb != other.ModelGlb) out.push_back(ModelFile);
    if (ElementsJson != other.ElementsJson) out.push_back(BundleFile);
    return out;
}

}  // namespace tommerly::house_gen
