#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace tommerly::engine {

// One rasterised glyph in the shared atlas, in pixels at one size.
struct Glyph {
    glm::vec2 UvLo{0}, UvHi{0};
    glm::ivec2 Size{0};     // bitmap size
    glm::ivec2 Bearing{0};  // from the pen on the baseline to the bitmap's top-left corner (y up)
    float Advance = 0;
    bool Missing = false;  // no face of this font (nor the built-in one) has it
};

struct FontMetrics {
    float Ascender = 0;   // pixels above the baseline
    float Descender = 0;  // pixels below it (negative)
    float LineHeight = 0;
};

// A font family with a regular and a bold face (bold is made from the regular one when there is no bold
// file). Characters a face lacks are drawn with the built-in font. Glyphs are rasterised on demand into the
// shared atlas. Main thread only.
class Font {
  public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Opens the faces from files (TrueType, OpenType, WOFF, WOFF2). Null with `error` set when the regular
    // face cannot be opened; a bold path that cannot be opened means synthetic bold.
    static std::shared_ptr<Font> FromFiles(std::string name, const std::string& regular,
                                           const std::string& bold, std::string& error);
    // The font resource at `path` ("Fonts/Archivo") of the package folder: its files are in the folder
    // "fonts" and named after the resource, as "archivo-latin-400-normal.woff2" and "-700-" for bold (or
    // "Archivo-Regular.ttf" / "Archivo-Bold.ttf"). Null when there is no such resource.
    static std::shared_ptr<Font> FromResource(const std::string& packageFolder, const std::string& path,
                                              std::string& error);
    // The engine's built-in font (DejaVu Sans); null only on a machine without it.
    static std::shared_ptr<Font> BuiltIn();

    const std::string& Name() const { return _name; }
    // Whether this font's own faces have the character (the built-in fallback not counted).
    bool HasCharacter(char32_t c) const;
    const Glyph& GetGlyph(char32_t c, int pixelSize, bool bold);
    FontMetrics Metrics(int pixelSize, bool bold);

  private:
    struct Face;
    Font() = default;
    const Glyph& Rasterise(uint64_t key, char32_t c, int pixelSize, bool bold);

    std::string _name;
    std::unique_ptr<Face> _regular;
    std::unique_ptr<Face> _bold;
    std::unordered_map<uint64_t, Glyph> _glyphs;
    uint64_t _atlasGeneration = 0;
    Glyph _empty;
};

}  // namespace tommerly::engine
