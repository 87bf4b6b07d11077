#include "app/documents/pdf_document.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "core/common/unicode.h"
#include "engine/platform/platform.h"

namespace tommerly::app {
namespace {

namespace fs = std::filesystem;

// Where the built-in faces live when the package lacks the app's own.
constexpr const char* DejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

struct FaceFiles {
    const char* Own;      // in the package's "fonts" folder
    const char* BuiltIn;  // in DejaVuFolder
};
// The order must match the values of PdfFace, because FaceOf uses the enum value as an index into
// Faces, which is filled in this order. Faces has four slots, so a fifth entry needs a larger
// array.
constexpr FaceFiles Files[] = {
    {"archivo-latin-400-normal.woff2", "DejaVuSans.ttf"},
    {"archivo-latin-700-normal.woff2", "DejaVuSans-Bold.ttf"},
    {"ibm-plex-mono-latin-400-normal.woff2", "DejaVuSansMono.ttf"},
    {"ibm-plex-mono-latin-700-normal.woff2", "DejaVuSansMono-Bold.ttf"},
};

struct LoadedFace {
    FT_Face Ft = nullptr;
    cairo_font_face_t* Cairo = nullptr;
};

// Faces opened once per process and kept for its life: cairo holds on to its font faces in caches of its
// own, so the FreeType faces under them must never go away first. Never destroyed, so still reachable at
// exit.
struct FaceCache {
    FT_Library Library = nullptr;
    std::map<std::string, LoadedFace> ByPath;
};

FaceCache& Cache() {
    static FaceCache* cache = new FaceCache;
    return *cache;
}

// Gives null when the file is missing or cannot be loaded; failures are not remembered, so the
// next document tries again. Returned pointers stay valid as the cache grows, since map entries do
// not move. There is no lock, so calls must come from one thread.
const LoadedFace* Open(const std::string& path) {
    FaceCache& c = Cache();
    if (const auto it = c.ByPath.find(path); it != c.ByPath.end()) return &it->second;
    if (!c.Library && FT_Init_FreeType(&c.Library) != 0) {
        c.Library = nullptr;
        return nullptr;
    }
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return nullptr;
    LoadedFace f;
    if (FT_New_Face(c.Library, path.c_str(), 0, &f.Ft) != 0) return nullptr;
    f.Cairo = cairo_ft_font_face_create_for_ft_face(f.Ft, 0);
    if (cairo_font_face_status(f.Cairo) != CAIRO_STATUS_SUCCESS) {
        // The cairo face is built on the FreeType face, so it is released first.
        cairo_font_face_destroy(f.Cairo);
        FT_Done_Face(f.Ft);
        return nullptr;
    }
    return &c.ByPath.emplace(path, f).first->second;
}

bool Has(const LoadedFace* f, char32_t c) {
    // FreeType gives glyph index 0 for a character the face lacks.
    return f && FT_Get_Char_Index(f->Ft, FT_ULong(c)) != 0;
}

// A stretch of text drawn in one face.
struct Run {
    std::string Text;
    const LoadedFace* Face;
};

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

struct PdfDocument::Impl {
    engine::Platform& Platform;
    std::string Title;
    // Cairo writes here through Append, by address, and destroying an unfinished surface can still
    // write. The string must therefore stay in place and outlive Surface; the destructor's body
    // releases Surface before members are destroyed.
    std::string Bytes;
    cairo_surface_t* Surface = nullptr;
    cairo_t* Cr = nullptr;
    const LoadedFace* Faces[4] = {};
    const LoadedFace* Fallback = nullptr;  // for characters a face lacks
    std::vector<PdfBlock> Blocks;
    std::function<std::string(int, int)> Footer;
    PdfStyle FooterStyle;
    bool Rendered = false;

    Impl(engine::Platform& platform, std::string title) : Platform(platform), Title(std::move(title)) {
        Surface = cairo_pdf_surface_create_for_stream(Append, &Bytes, PageWidth, PageHeight);
        Cr = cairo_create(Surface);
        const std::string own = (fs::path(Platform.PackageFolder) / "fonts").string() + "/";
        Fallback = Open(std::string(DejaVuFolder) + "DejaVuSans.ttf");
        std::set<std::string> reported;
        // Each face falls back from the package's file to its built-in counterpart, then to
        // Fallback. It stays null when that is missing too, and Use then picks cairo's own
        // sans-serif.
        for (size_t i = 0; i < std::size(Files); ++i) {
            Faces[i] = Open(own + Files[i].Own);
            if (Faces[i]) continue;
            if (reported.insert(Files[i].Own).second)
                Platform.Log.Warning(std::string("[Tommerly] font ") + Files[i].Own +
                                     " is missing — the PDF uses the built-in one.");
            Faces[i] = Open(std::string(DejaVuFolder) + Files[i].BuiltIn);
            if (!Faces[i]) Faces[i] = Fallback;
        }
    }

    ~Impl() {
        cairo_destroy(Cr);
        cairo_surface_destroy(Surface);
    }

    const LoadedFace* FaceOf(PdfFace f) const { return Faces[static_cast<int>(f)]; }

    // The text cut where the face for its characters changes: the style's own face where it has the
    // character, else the built-in one where that has it, else the style's face (which shows its blank).
    std::vector<Run> Runs(std::string_view text, PdfFace face) const {
        const LoadedFace* own = FaceOf(face);
        std::vector<Run> runs;
        for (size_t i = 0; i < text.size();) {
            const size_t start = i;
            const char32_t c = core::Unicode::Next(text, i);
            const LoadedFace* f = (Has(own, c) || !Has(Fallback, c)) ? own : Fallback;
            if (runs.empty() || runs.back().Face != f) runs.push_back({"", f});
            runs.back().Text.append(text.substr(start, i - start));
        }
        return runs;
    }

    // Face and size stay set on Cr, and measuring changes them as well, so this must come before
    // every measurement and every drawn run.
    void Use(const Run& run, double size) {
        if (run.Face) {
            cairo_set_font_face(Cr, run.Face->Cairo);
        } else {
            cairo_select_font_face(Cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        }
        cairo_set_font_size(Cr, size);
    }

    double Width(std::string_view text, const PdfStyle& style) {
        double w = 0;
        for (const Run& run : Runs(text, style.Face)) {
            Use(run, style.Size);
            cairo_text_extents_t e;
            cairo_text_extents(Cr, run.Text.c_str(), &e);
            // Sums advances rather than the inked width, so trailing spaces count and the result
            // is where the next text would start.
            w += e.x_advance;
        }
        return w;
    }

    void Draw(const PdfBlock::Text& t, double left, double top) {
        double x = left + t.X;
        // For right-aligned text X is the right edge, so the start moves left by the whole width.
        if (t.AlignRight) x -= Width(t.Content, t.Style);
        cairo_set_source_rgb(Cr, t.Style.Colour.R, t.Style.Colour.G, t.Style.Colour.B);
        cairo_move_to(Cr, x, top + t.Baseline);
        // One move is enough for all runs: showing text leaves the current point at its end, where
        // the next run starts.
        for (const Run& run : Runs(t.Content, t.Style.Face)) {
            Use(run, t.Style.Size);
            cairo_show_text(Cr, run.Text.c_str());
        }
    }

    void Draw(const PdfBlock& b, double top) {
        // Fills go first, so a panel lies under its rules and texts.
        for (const auto& f : b.Fills) {
            cairo_set_source_rgb(Cr, f.Colour.R, f.Colour.G, f.Colour.B);
            cairo_rectangle(Cr, Margin + f.X, top + f.Y, f.W, f.H);
            cairo_fill(Cr);
        }
        for (const auto& r : b.Rules) {
            cairo_set_source_rgb(Cr, r.Colour.R, r.Colour.G, r.Colour.B);
            cairo_set_line_width(Cr, r.Width);
            cairo_move_to(Cr, Margin + r.X0, top + r.Y);
            cairo_line_to(Cr, Margin + r.X1, top + r.Y);
            cairo_stroke(Cr);
        }
        for (const auto& t : b.Texts)
            Draw(t, Margin, top);
    }
};

PdfDocument::PdfDocument(engine::Platform& platform, std::string title)
    : _impl(std::make_unique<Impl>(platform, std::move(title))) {}

PdfDocument::~PdfDocument() = default;

double PdfDocument::Width(std::string_view text, const PdfStyle& style) {
    return _impl->Width(text, style);
}

std::vector<std::string> PdfDocument::Wrap(std::string_view text, const PdfStyle& style, double width) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        // Without a further newline the paragraph runs to the end of the text. A trailing newline
        // gives one last empty line.
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view paragraph = text.substr(start, end - start);
        std::string line;
        // Words one by one onto the line while they fit; a word wider than a whole line is cut where it must.
        size_t i = 0;
        while (i < paragraph.size()) {
            const size_t space = std::min(paragraph.find(' ', i), paragraph.size());
            std::string word(paragraph.substr(i, space - i));
            // Steps over a single space, so a double space yields an empty word and survives
            // inside a line: "a  b" stays as it is. A leading space is dropped, because an empty
            // line takes the next word without a separator.
            i = space + (space < paragraph.size() ? 1 : 0);
            std::string candidate = line.empty() ? word : line + " " + word;
            if (Width(candidate, style) <= width || line.empty()) {
                line = std::move(candidate);
            } else {
                lines.push_back(std::move(line));
                line = std::move(word);
            }
            // With room for four equal characters, "abcdefghij" gives "abcd" and "efgh", and "ij"
            // stays as the line that the next word may join. The head takes at least one character
            // even if it is too wide, so each round gets shorter; the break below ends the loop
            // when a single wide character is left.
            while (Width(line, style) > width) {
                std::string head;
                size_t j = 0;
                while (j < line.size()) {
                    size_t k = j;
                    core::Unicode::Next(line, k);
                    if (!head.empty() && Width(head + line.substr(j, k - j), style) > width) break;
                    head += line.substr(j, k - j);
                    j = k;
                }
                if (j >= line.size()) break;
                lines.push_back(std::move(head));
                line = line.substr(j);
            }
        }
        lines.push_back(std::move(line));
        if (end >= text.size()) break;
        start = end + 1;
    }
    return lines;
}

void PdfDocument::Add(PdfBlock block) {
    _impl->Blocks.push_back(std::move(block));
}

void PdfDocument::SetFooter(std::function<std::string(int page, int pages)> footer, PdfStyle style) {
    _impl->Footer = std::move(footer);
    _impl->FooterStyle = style;
}

RenderedPdf PdfDocument::Render() {
    Impl& d = *_impl;
    if (d.Rendered) return RenderedPdf::Failed("the document was already rendered");
    d.Rendered = true;

    // Pages first, so that each foot can say how many there are.
    const double top = Margin, bottom = PageHeight - Margin - 14;
    std::vector<std::vector<std::pair<const PdfBlock*, double>>> pages(1);
    double y = top;
    for (size_t i = 0; i < d.Blocks.size(); ++i) {
        const PdfBlock& b = d.Blocks[i];
        // A run of blocks held together goes to a new page whole when it fits on one; a longer run breaks
        // where it must, but never right after a heading.
        double chain = 0;
        for (size_t j = i; j < d.Blocks.size(); ++j) {
            chain += d.Blocks[j].Height;
            if (!d.Blocks[j].KeepWithNext) break;
        }
        double need = chain;
        if (chain > bottom - top) {
            need = b.Height;
            if (b.KeepWithNext && i + 1 < d.Blocks.size()) need += d.Blocks[i + 1].Height;
        }
        if (y + need > bottom && !pages.back().empty()) {
            pages.emplace_back();
            y = top;
        }
        pages.back().emplace_back(&b, y);
        y += b.Height;
    }

    cairo_pdf_surface_set_metadata(d.Surface, CAIRO_PDF_METADATA_TITLE, d.Title.c_str());
    cairo_pdf_surface_set_metadata(d.Surface, CAIRO_PDF_METADATA_CREATOR, "Tommerly");
    const int count = static_cast<int>(pages.size());
    for (int p = 0; p < count; ++p) {
        for (const auto& [block, at] : pages[p])
            d.Draw(*block, at);
        if (d.Footer) {
            PdfBlock::Text foot{ContentWidth, PageHeight - Margin, d.Footer(p + 1, count), d.FooterStyle,
                                true};
            d.Draw(foot, Margin, 0);
        }
        cairo_show_page(d.Cr);
    }
    cairo_surface_finish(d.Surface);
    const cairo_status_t status = cairo_surface_status(d.Surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        return RenderedPdf::Failed(std::string("PDF: ") + cairo_status_to_string(status));
    }
    return {std::move(d.Bytes), std::nullopt};
}

}  // namespace tommerly::app
