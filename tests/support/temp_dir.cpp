/*
 * Gives a test its own folder with simple ways to write and read files in it. The constructor
 * throws when the folder cannot be made, so an object that exists has a valid path.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tommerly::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tommerly-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    _path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken away its own rights to the folder, without which its contents could
    // not be removed.
    std::filesystem::permissions(_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(_path, ec);
}

void TempDir::Write(const std::string& name, const std::string& text) const {
    const auto full = std::filesystem::path(File(name));
    // Lets a name hold folders, as in "a/b.txt".
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << text;
}

void TempDir::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    Write(name, std::string(bytes.begin(), bytes.end()));
}

std::string TempDir::Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace tommerly::testing
