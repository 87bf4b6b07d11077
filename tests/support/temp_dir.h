#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tommerly::testing {

// A fresh folder under the system's temporary folder, removed with everything in it when this goes away.
class TempDir {
  public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::string& Path() const { return _path; }
    std::string File(const std::string& name) const { return _path + "/" + name; }
    void Write(const std::string& name, const std::string& text) const;
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::string Read(const std::string& name) const;

  private:
    std::string _path;
};

}  // namespace tommerly::testing
