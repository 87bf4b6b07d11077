#pragma once

#include <string>
#include <string_view>

#include "app/documents/rendered_pdf.h"

#include "core/checklists/ks_report.h"

namespace tommerly::engine {
class Platform;
}

namespace tommerly::app {

// What writing the KS report as a PDF came to, for the KS screen's note.
struct [[nodiscard]] KsPdfResult {
    std::string Path;    // the PDF written; empty when none was
    std::string NoteNo;  // "Lagret som PDF: " and the path, or "Kunne ikke lage PDF: " and the reason
    bool Ok() const { return !Path.empty(); }
};

// The self-inspection report as a printable PDF ("Del som PDF"): the same Norwegian texts as the plain-text
// document, in the same order, laid out on A4 pages with the app's faces, and the three counts of the KS
// screen under the header. Files go to the data folder's "ks" folder, named after the project and the
// moment the report was made. Nothing here throws; every failure is one log line. Main thread only.
class KsPdf {
  public:
    static constexpr std::string_view Folder = "ks";
    static constexpr std::string_view SavedNoteNo = "Lagret som PDF: ";
    static constexpr std::string_view FailedNoteNo = "Kunne ikke lage PDF: ";

    // "KS-361580-2025-05-05-0926.pdf": the project id made file-name safe as the store does it
    // (`LocalStore::Safe`, one name per id), then the report's own date and clock time, so a later report
    // of the same day does not replace an earlier one.
    static std::string FileName(const core::KsReport& r);
    static std::string PathFor(const engine::Platform& platform, const core::KsReport& r);

    // The report as PDF bytes.
    static RenderedPdf Render(engine::Platform& platform, const core::KsReport& r);

    // Renders the report and writes it whole at `PathFor` (a file of the same name is replaced in one step,
    // so a crash never leaves half a PDF). Logs "[Tommerly] KS report saved to " and the path, or "[Tommerly]
    // " and the reason as an error.
    static KsPdfResult Write(engine::Platform& platform, const core::KsReport& r);
};

}  // namespace tommerly::app
