/*
 * Turns font files into glyph bitmaps through FreeType and remembers where they landed in the
 * shared atlas. FromResource maps a resource path to file names and hands them to FromFiles, which
 * opens the faces. GetGlyph answers from the font's cache or goes to Rasterise, which renders the
 * glyph, or borrows it from the built-in font, and stores the result. Cached uvs hold for one
 * atlas generation, so the cache is emptied when the atlas reports a new one.
 */
#include "engine/ui/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <cctype>
#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/ui/glyph_atlas.h"

namespace tommerly::engine {

namespace {

FT_Library Library() {
    // One library for the process; faces outlive nothing that frees it.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

// "IBMPlexMono" -> "ibm-plex-mono", "ArchitectsDaughter" -> "architects-daughter".
std::string Kebab(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool upper = c >= 'A' && c <= 'Z';
        if (upper && i > 0) {
            const char prev = s[i - 1];
            const bool prevLower = (prev >= 'a' && prev <= 'z') || (prev >= '0' && prev <= '9');
            // In "IBMPlex" the B and M get no dash, as no lower-case letter follows them; the P
            // does, with M before it and l after it. A digit before a capital also splits:
            // "Exo2Bold" gives "exo2-bold".
            const bool nextLower = i + 1 < s.size() && s[i + 1] >= 'a' && s[i + 1] <= 'z';
            const bool prevUpper = prev >= 'A' && prev <= 'Z';
            if (prevLower || (prevUpper && nextLower)) out += '-';
        }
        out += upper ? char(c - 'A' + 'a') : c;
    }
    return out;
}

}  // namespace

// Owns one FreeType face and remembers the pixel size last set on it, as a face has one active
// size at a time.
struct Font::Face {
    FT_Face face = nullptr;
    bool synthetic = false;  // bold made from the regular outlines
    int sizedAt = 0;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
    void Size(int px) {
        if (sizedAt == px) return;
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
        sizedAt = px;
    }
};

// Defined here because the unique_ptr members need the complete Face to delete it.
Font::~Font() = default;

std::shared_ptr<Font> Font::FromFiles(std::string name, const std::string& regular, const std::string& bold,
                                      std::string& error) {
    FT_Library lib = Library();
    if (!lib) {
        error = "the font library could not start";
        return nullptr;
    }
    auto open = [&](const std::string& path) -> std::unique_ptr<Face> {
        FT_Face f = nullptr;
        if (path.empty() || FT_New_Face(lib, path.c_str(), 0, &f) != 0) return nullptr;
        auto face = std::make_unique<Face>();
        face->face = f;
        return face;
    };
    // make_shared cannot reach the private constructor.
    std::shared_ptr<Font> font(new Font());
    font->_name = std::move(name);
    font->_regular = open(regular);
    if (!font->_regular) {
        error = "cannot open font file " + regular;
        return nullptr;
    }
    font->_bold = open(bold);
    if (!font->_bold) {
        // Synthetic bold opens the regular file a second time, so its size and flag stay apart
        // from the regular face's.
        font->_bold = open(regular);
        if (font->_bold) font->_bold->synthetic = true;
    }
    return font;
}

std::shared_ptr<Font> Font::FromResource(const std::string& packageFolder, const std::string& path,
                                         std::string& error) {
    namespace fs = std::filesystem;
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    // ".." is refused because both parts are joined onto packageFolder and could climb out of it.
    if (leaf.empty() || leaf.find("..") != std::string::npos || folder.find("..") != std::string::npos) {
        error = "not a font resource path: " + path;
        return nullptr;
    }
    // Resource folders are kept in lower case on disk ("Fonts/Archivo" lives in "fonts/").
    std::string dir = packageFolder;
    if (!folder.empty()) dir += "/";
    for (char c : folder)
        dir += char(std::tolower(static_cast<unsigned char>(c)));
    const std::string stem = Kebab(leaf);
    auto first = [&](std::initializer_list<std::string> names) -> std::string {
        // With an error_code a missing folder counts as no match instead of throwing. Earlier
        // names win.
        std::error_code ec;
        for (const auto& n : names)
            if (fs::is_regular_file(fs::path(dir) / n, ec)) return (fs::path(dir) / n).string();
        return {};
    };
    const std::string regular =
        first({stem + "-latin-400-normal.woff2", stem + "-latin-400-normal.woff", leaf + "-Regular.ttf",
               leaf + "-Regular.otf", leaf + ".ttf", leaf + ".otf"});
    if (regular.empty()) {
        error = "no font resource " + path;
        return nullptr;
    }
    // Without a match this is empty, which FromFiles takes as a request for synthetic bold.
    const std::string bold = first({stem + "-latin-700-normal.woff2", stem + "-latin-700-normal.woff",
                                    leaf + "-Bold.ttf", leaf + "-Bold.otf"});
    return FromFiles(leaf, regular, bold, error);
}

std::shared_ptr<Font> Font::BuiltIn() {
    static std::shared_ptr<Font> font = [] {
        std::string error;
        return FromFiles("DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                         "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", error);
    }();
    return font;
}

bool Font::HasCharacter(char32_t c) const {
    return FT_Get_Char_Index(_regular->face, FT_ULong(c)) != 0;
}

// FreeType gives these in 1/64 pixel: an ascender of 960 is 15 pixels.
FontMetrics Font::Metrics(int pixelSize, bool bold) {
    Face& f = bold ? *_bold : *_regular;
    f.Size(pixelSize);
    const auto& m = f.face->size->metrics;
    return {float(m.ascender) / 64.0f, float(m.descender) / 64.0f, float(m.height) / 64.0f};
}

// The reference points into the cache, so it dies when a later call finds a new atlas generation
// and clears the map. Copy the glyph to keep it longer.
const Glyph& Font::GetGlyph(char32_t c, int pixelSize, bool bold) {
    const GlyphAtlas& atlas = GlyphAtlas::Shared();
    if (atlas.Generation() != _atlasGeneration) {
        _glyphs.clear();
        _atlasGeneration = atlas.Generation();
    }
    if (pixelSize <= 0 || pixelSize > 1024) return _empty;
    // Bit 0 is bold, bits 1 to 11 the size, the rest the character. The limit of 1024 above keeps
    // the size in its bits: 'A' (65) at 16 px bold is 266240 + 32 + 1 = 266273.
    const uint64_t key = (uint64_t(c) << 12) | (uint64_t(pixelSize) << 1) | (bold ? 1 : 0);
    if (auto it = _glyphs.find(key); it != _glyphs.end()) return it->second;
    return Rasterise(key, c, pixelSize, bold);
}

const Glyph& Font::Rasterise(uint64_t key, char32_t c, int pixelSize, bool bold) {
    Face* face = bold ? _bold.get() : _regular.get();
    FT_UInt index = FT_Get_Char_Index(face->face, FT_ULong(c));
    if (index == 0) {
        // Borrow the glyph from the built-in font, at the same size.
        auto builtIn = BuiltIn();
        // The test against `this` stops the built-in font from asking itself without end for a
        // character it lacks.
        if (builtIn && builtIn.get() != this && builtIn->HasCharacter(c)) {
            Glyph g = builtIn->GetGlyph(c, pixelSize, bold);
            // The borrowed glyph may have made the atlas grow or start over, which outdates this
            // font's own entries.
            if (GlyphAtlas::Shared().Generation() != _atlasGeneration) {
                _glyphs.clear();
                _atlasGeneration = GlyphAtlas::Shared().Generation();
            }
            return _glyphs.emplace(key, g).first->second;
        }
    }
    face->Size(pixelSize);
    Glyph g;
    g.Missing = index == 0;
    if (FT_Load_Glyph(face->face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0) {
        FT_GlyphSlot slot = face->face->glyph;
        if (face->synthetic) FT_GlyphSlot_Embolden(slot);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bm = slot->bitmap;
            g.Advance = float(slot->advance.x) / 64.0f;
            g.Bearing = {slot->bitmap_left, slot->bitmap_top};
            g.Size = {int(bm.width), int(bm.rows)};
            GlyphAtlas& atlas = GlyphAtlas::Shared();
            glm::ivec2 at;
            // A blank glyph such as a space takes no room in the atlas but keeps its advance, as
            // does one that finds no room.
            if (g.Size.x > 0 && g.Size.y > 0 && atlas.Allocate(g.Size.x, g.Size.y, at)) {
                // Clearing before the new glyph is stored drops the outdated uvs, and taking over
                // the generation lets the new entry survive the next GetGlyph.
                if (atlas.Generation() != _atlasGeneration) {
                    _glyphs.clear();
                    _atlasGeneration = atlas.Generation();
                }
                atlas.Write(at, g.Size.x, g.Size.y, bm.buffer, bm.pitch);
                g.UvLo = atlas.Uv(at);
                g.UvHi = atlas.Uv(at + g.Size);
            } else {
                g.Size = {0, 0};
            }
        }
    }
    return _glyphs.emplace(key, g).first->second;
}

}  // namespace tommerly::engine
