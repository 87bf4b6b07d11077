#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tommerly::engine {

// A picture in memory: RGBA, 8 bits a channel, rows from the top. The GL backend uploads it on first use and
// again after MarkChanged.
class Texture {
  public:
    Texture() = default;
    Texture(int width, int height) : Width(width), Height(height), Pixels(size_t(width) * height * 4, 0) {}

    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;

    void MarkChanged() { ++_version; }
    uint64_t Version() const { return _version; }

    // Reads a PNG (or any picture stb_image knows). Null with `error` set when it cannot be read.
    static std::shared_ptr<Texture> Load(const std::string& path, std::string& error);
    // Writes the picture as a PNG; false with `error` set on failure.
    bool WritePng(const std::string& path, std::string& error) const;

  private:
    uint64_t _version = 0;
};

}  // namespace tommerly::engine
