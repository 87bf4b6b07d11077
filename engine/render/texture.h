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
    Texture() : _uid(NextUid()) {}
    Texture(int width, int height)
        : Width(width), Height(height), Pixels(size_t(width) * height * 4, 0), _uid(NextUid()) {}
    // A copy is a picture of its own (the backend keeps it apart from the original).
    Texture(const Texture& o) : Width(o.Width), Height(o.Height), Pixels(o.Pixels), _uid(NextUid()) {}
    Texture& operator=(const Texture& o) {
        Width = o.Width, Height = o.Height, Pixels = o.Pixels;
        MarkChanged();
        return *this;
    }
    Texture(Texture&& o) noexcept = default;
    Texture& operator=(Texture&& o) noexcept {
        Width = o.Width, Height = o.Height, Pixels = std::move(o.Pixels);
        MarkChanged();
        return *this;
    }

    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;

    void MarkChanged() { ++_version; }
    uint64_t Version() const { return _version; }
    // Unique for the life of the process: tells a new picture from an old one at the same address.
    uint64_t Uid() const { return _uid; }

    // Reads a PNG (or any picture stb_image knows). Null with `error` set when it cannot be read.
    static std::shared_ptr<Texture> Load(const std::string& path, std::string& error);
    // The picture resource at `path` ("mark") of the package folder: the file "<path>.png" there. Null when
    // there is no such resource (a path reaching outside the package is none).
    static std::shared_ptr<Texture> FromResource(const std::string& packageFolder, const std::string& path);
    // Writes the picture as a PNG; false with `error` set on failure.
    bool WritePng(const std::string& path, std::string& error) const;

  private:
    static uint64_t NextUid();
    uint64_t _version = 0;
    uint64_t _uid = 0;
};

}  // namespace tommerly::engine
