#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/documents/rendered_pdf.h"

namespace tommerly::engine {
class Platform;
}

namespace tommerly::app {

// A colour on paper, each part 0..1.
struct PdfColour {
    double R = 0, G = 0, B = 0;
};

// The app's own faces: Archivo for text, IBM Plex Mono for codes and markers.
enum class PdfFace { Regular, Bold, Mono, MonoBold };

struct PdfStyle {
    PdfFace Face = PdfFace::Regular;
    double Size = 10;  // points
    PdfColour Colour;
};

// A piece of a page that stays together: its parts are placed from the block's top-left corner (x from the
// left margin, y downwards, in points).
struct PdfBlock {
    struct Text {
        double X = 0, Baseline = 0;
        std::string Content;
        PdfStyle Style;
        bool AlignRight = false;  // X is then the right end
    };
    struct Rule {
        double X0 = 0, X1 = 0, Y = 0, Width = 0.5;
        PdfColour Colour;
    };
    struct Fill {
        double X = 0, Y = 0, W = 0, H = 0;
        PdfColour Colour;
    };
    std::vector<Fill> Fills;  // drawn first
    std::vector<Rule> Rules;
    std::vector<Text> Texts;
    double Height = 0;
    // On the same page as the next block: a run of such blocks and the one after it move to a new page whole
    // when they fit on one; a heading is never the last block on a page.
    bool KeepWithNext = false;
};

// An A4 document whose blocks flow down its pages, top to bottom, with the faces embedded so it prints the
// same anywhere. A face file the package lacks is replaced by DejaVu (one warning line), and each character a
// face lacks is drawn from DejaVu too. Main thread only; one `Render` per document.
class PdfDocument {
  public:
    static constexpr double PageWidth = 595.28;  // A4 in points
    static constexpr double PageHeight = 841.89;
    static constexpr double Margin = 56.69;  // 2 cm
    static constexpr double ContentWidth = PageWidth - 2 * Margin;

    explicit PdfDocument(engine::Platform& platform, std::string title);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // How far `text` advances in `style`, in points.
    double Width(std::string_view text, const PdfStyle& style);
    // `text` in lines no wider than `width`, broken at spaces (and inside a word only when the word alone is
    // wider); a line feed always breaks. Never empty: an empty text is one empty line.
    std::vector<std::string> Wrap(std::string_view text, const PdfStyle& style, double width);

    void Add(PdfBlock block);
    // The text at the foot of each page, right-aligned, from the page number and the number of pages.
    void SetFooter(std::function<std::string(int page, int pages)> footer, PdfStyle style);

    // The pages as PDF bytes, once.
    RenderedPdf Render();

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace tommerly::app
