#include "app/documents/ks_pdf.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <vector>

#include "app/documents/pdf_document.h"
#include "app/storage/durable_file.h"
#include "app/storage/exception_text.h"
#include "app/storage/local_store.h"
#include "core/common/date_format.h"
#include "core/common/device_culture.h"
#include "core/common/unicode.h"
#include "engine/platform/platform.h"

namespace tommerly::app {
namespace {

namespace fs = std::filesystem;

// Printed on white paper: the screens' colours darkened until they read as well in print.
constexpr PdfColour Ink{0.102, 0.122, 0.153};    // #1A1F27
constexpr PdfColour Dim{0.357, 0.392, 0.447};    // #5B6472
constexpr PdfColour Hair{0.788, 0.808, 0.839};   // #C9CED6
constexpr PdfColour Panel{0.953, 0.961, 0.973};  // #F3F5F8
constexpr PdfColour Ok{0.118, 0.498, 0.204};     // #1E7F34
constexpr PdfColour Bad{0.776, 0.157, 0.157};    // #C62828
constexpr PdfColour Timber{0.604, 0.357, 0};     // #9A5B00

constexpr double W = PdfDocument::ContentWidth;
constexpr double TextX = 44;  // where a point's text starts, right of its marker

bool Blank(const std::optional<std::string>& s) {
    return !s || core::Unicode::IsBlank(*s);
}

// Ubesvart leaves the switch and shares the empty box with any value outside the enum.
const char* Marker(core::Answer a) {
    switch (a) {
        case core::Answer::Ok:
            return "[OK ]";
        case core::Answer::Avvik:
            return "[FEIL]";
        case core::Answer::IkkeRelevant:
            return "[IR ]";
        case core::Answer::Ubesvart:
            break;
    }
    return "[   ]";
}

PdfColour MarkerColour(core::Answer a) {
    switch (a) {
        case core::Answer::Ok:
            return Ok;
        case core::Answer::Avvik:
            return Bad;
        default:
            return Dim;
    }
}

// Lays the report out block by block, top to bottom.
class Layout {
  public:
    explicit Layout(PdfDocument& doc) : _doc(doc) {}

    // Wrapped lines of `text` from (x, baseline) on, `lead` apart; gives the baseline after the last.
    double Lines(PdfBlock& b, double x, double baseline, std::string_view text, const PdfStyle& s,
                 double lead) {
        // The room shrinks as x grows: text at TextX wraps at W - 44. Wrap gives one empty line
        // for empty text, so an empty value still takes up one lead.
        for (std::string& line : _doc.Wrap(text, s, W - x)) {
            b.Texts.push_back({x, baseline, std::move(line), s});
            baseline += lead;
        }
        return baseline;
    }

    void Title(const core::KsReport&) {
        PdfBlock b;
        b.Texts.push_back({0, 18, "KONTROLLDOKUMENTASJON", {PdfFace::Bold, 17, Ink}});
        b.Rules.push_back({0, W, 28, 1.2, Ink});
        b.Height = 42;
        _doc.Add(std::move(b));
    }

    void Header(const core::KsReport& r) {
        const std::pair<const char*, std::string> rows[] = {
            {"Prosjekt", r.ProjectNameNo},
            {"Adresse", r.AddressNo},
            {"Foretak", r.BusinessNameNo},
            {"Modellversjon", r.ModelVersion},
            {"Skrevet ut", core::DateFormat::DateHourMinute(r.GeneratedAt) + " av " + r.GeneratedBy},
        };
        PdfBlock b;
        double y = 10;
        for (const auto& [label, value] : rows) {
            b.Texts.push_back({0, y, label, {PdfFace::Regular, 10, Dim}});
            b.Texts.push_back({84, y, ":", {PdfFace::Regular, 10, Dim}});
            // The next row starts below the wrapped value: one line moves y by 13 + 3 = 16, two
            // lines by 29. Five one-line rows end at y = 90 and give a height of 96.
            y = Lines(b, 94, y, value, {PdfFace::Regular, 10, Ink}, 13) + 3;
        }
        b.Height = y + 6;
        _doc.Add(std::move(b));
    }

    // The counts of the KS screen, as it shows them.
    void Statistics(const core::KsReport& r) {
        const std::pair<const char*, std::string> rows[] = {
            {"Besvart", fmt::format("{} av {}", r.Answered().size(), r.Lines.size())},
            {"Avvik", std::to_string(r.Deviations().size())},
            {"Manglende foto", std::to_string(r.MissingPhotos().size())},
        };
        PdfBlock b;
        // The panel is fixed at 66 for three rows with baselines at 18, 36 and 54. A fourth row
        // needs a taller panel and the same change in Height, which adds a gap of 16 below it.
        b.Fills.push_back({0, 0, W, 66, Panel});
        double y = 18;
        for (const auto& [label, value] : rows) {
            b.Texts.push_back({12, y, label, {PdfFace::Regular, 10, Dim}});
            b.Texts.push_back({130, y, value, {PdfFace::Bold, 11, Ink}});
            y += 18;
        }
        b.Height = 66 + 16;
        _doc.Add(std::move(b));
    }

    void Gaps(const core::KsReport& r) {
        if (r.Complete()) return;
        PdfBlock head;
        head.Texts.push_back({0, 11, "IKKE KOMPLETT", {PdfFace::Bold, 11, Timber}});
        head.Height = 18;
        // Holds the heading to the first gap. The gaps themselves are not held together, so a long
        // list may run on to the next page.
        head.KeepWithNext = true;
        _doc.Add(std::move(head));
        for (const std::string& gap : r.GapsNo) {
            PdfBlock b;
            const PdfStyle s{PdfFace::Regular, 9.5, Ink};
            b.Texts.push_back({6, 10, "-", s});
            // Lines returns a baseline, so the starting 10 is taken off and 4 added as spacing:
            // one line gives 16.5, two give 29.
            b.Height = Lines(b, 18, 10, gap, s, 12.5) - 10 + 4;
            _doc.Add(std::move(b));
        }
        PdfBlock space;
        space.Height = 12;
        _doc.Add(std::move(space));
    }

    // Points grouped by phase title, groups in the order of their first point.
    void Phases(const core::KsReport& r) {
        std::vector<std::string> titles;
        for (const auto& l : r.Lines)
            if (std::find(titles.begin(), titles.end(), l.PhaseNo) == titles.end())
                titles.push_back(l.PhaseNo);
        for (const std::string& title : titles) {
            PdfBlock head;
            head.Texts.push_back({0, 12, core::Unicode::ToUpperInvariant(title), {PdfFace::Bold, 10.5, Ink}});
            head.Rules.push_back({0, W, 18, 0.8, Dim});
            head.Height = 22;
            head.KeepWithNext = true;
            _doc.Add(std::move(head));
            // A phase stays on one page when it fits on one.
            std::vector<PdfBlock> points;
            for (const auto& l : r.Lines)
                if (l.PhaseNo == title) points.push_back(Point(l));
            // Point marks its block as kept with the next, which chains the whole phase to its
            // heading. Clearing the mark on the last point ends the chain here; otherwise it would
            // run on into the spacer. There is at least one point, since each title was taken from
            // a line.
            points.back().KeepWithNext = false;
            for (PdfBlock& b : points)
                _doc.Add(std::move(b));
            PdfBlock space;
            space.Height = 14;
            _doc.Add(std::move(space));
        }
    }

    PdfBlock Point(const core::KsLine& l) {
        PdfBlock b;
        double y = 14;
        b.Texts.push_back({0, y, Marker(l.Answer), {PdfFace::MonoBold, 8.5, MarkerColour(l.Answer)}});
        y = Lines(b, TextX, y, l.TextNo, {PdfFace::Regular, 10, Ink}, 13);
        if (l.ValueMm) {
            std::string measured = "— målt " + core::DeviceCulture::UpTo(*l.ValueMm, 1) + " mm";
            // The deviation needs an expected size to compare with; the instrument is printed with
            // or without one.
            if (l.ExpectedMm) measured += " (avvik " + l.DeviationTextNo() + ")";
            if (!Blank(l.InstrumentNo)) measured += ", " + *l.InstrumentNo;
            y = Lines(b, TextX, y, measured, {PdfFace::Regular, 9.5, Ink}, 12.5);
        }
        const PdfStyle small{PdfFace::Regular, 8.5, Dim};
        // A photo on a point that does not require one is not mentioned.
        if (l.PhotoRequired) {
            if (l.HasPhoto) {
                y = Lines(b, TextX, y, "foto: ja", small, 11.5);
            } else {
                y = Lines(b, TextX, y, "foto: MANGLER", {PdfFace::Bold, 8.5, Bad}, 11.5);
            }
        }
        if (!Blank(l.NoteNo)) {
            const PdfStyle note{PdfFace::Regular, 8.5, Ink};
            b.Texts.push_back({TextX, y, "merknad:", {PdfFace::Regular, 8.5, Dim}});
            // The note starts where its label ends, and its further lines hang at the same x.
            // Measuring the label in the note's style works because the two styles differ in
            // colour alone; a change of face or size must be made in both.
            y = Lines(b, TextX + _doc.Width("merknad: ", note), y, *l.NoteNo, note, 11.5);
        }
        if (l.Who) {
            const std::string when = l.At ? core::DateFormat::DateHourMinute(*l.At) : "";
            y = Lines(b, TextX, y, *l.Who + ", " + when, small, 11.5);
        }
        // y is already one lead past the last baseline, so the rule goes 6 above it. A point with
        // one line of text and a signature goes 14, 27, 38.5 and ends at 32.5, which is 5.5 below
        // its last text.
        b.Rules.push_back({TextX, W, y - 6, 0.4, Hair});
        b.Height = y - 6;
        b.KeepWithNext = true;
        return b;
    }

    void Closing(const core::KsReport& r) {
        PdfBlock b;
        b.Rules.push_back({0, W, 4, 1.2, Ink});
        b.Texts.push_back({0,
                           22,
                           fmt::format("Besvart {} av {} punkt. {} avvik.", r.Answered().size(),
                                       r.Lines.size(), r.Deviations().size()),
                           {PdfFace::Bold, 10, Ink}});
        const double y = Lines(
            b, 0, 38,
            "Dokumentasjon av utført egenkontroll. Ikke en uavhengig kontroll og ikke en samsvarserklæring.",
            {PdfFace::Regular, 8.5, Dim}, 11.5);
        b.Height = y;
        _doc.Add(std::move(b));
    }

  private:
    // The only state here. Blocks are moved into the document as they are made, so the order of
    // calls is the printed order.
    PdfDocument& _doc;
};

}  // namespace

std::string KsPdf::FileName(const core::KsReport& r) {
    std::string when = core::DateFormat::DateHourMinute(r.GeneratedAt);  // yyyy-MM-dd HH:mm
    // "2025-05-05 09:26" becomes "2025-05-05-0926". Two reports of one project made within the
    // same minute share a name, and the later one replaces the earlier.
    std::replace(when.begin(), when.end(), ' ', '-');
    when.erase(std::remove(when.begin(), when.end(), ':'), when.end());
    return "KS-" + LocalStore::Safe(r.ProjectId) + "-" + when + ".pdf";
}

std::string KsPdf::PathFor(const engine::Platform& platform, const core::KsReport& r) {
    return (fs::path(platform.DataFolder) / Folder / FileName(r)).string();
}

RenderedPdf KsPdf::Render(engine::Platform& platform, const core::KsReport& r) {
    try {
        PdfDocument doc(platform, "KS " + r.ProjectId + " " + r.ProjectNameNo);
        Layout layout(doc);
        layout.Title(r);
        layout.Header(r);
        layout.Statistics(r);
        layout.Gaps(r);
        layout.Phases(r);
        layout.Closing(r);
        doc.SetFooter([](int page, int pages) { return fmt::format("Side {} av {}", page, pages); },
                      {PdfFace::Regular, 8, Dim});
        return doc.Render();
    } catch (...) {
        return RenderedPdf::Failed(ExceptionText(std::current_exception()));
    }
}

KsPdfResult KsPdf::Write(engine::Platform& platform, const core::KsReport& r) {
    KsPdfResult result;
    std::string reason;
    try {
        const std::string path = PathFor(platform, r);
        const RenderedPdf pdf = Render(platform, r);
        if (!pdf.Ok()) {
            reason = *pdf.Error;
        } else {
            IoResult io = DurableFile::EnsureFolder(fs::path(path).parent_path().string());
            if (io.Ok()) io = DurableFile::Replace(path, pdf.Bytes);
            if (io.Ok()) {
                result.Path = path;
            } else {
                reason = io.Error;
            }
        }
    } catch (...) {
        reason = ExceptionText(std::current_exception());
    }
    if (result.Ok()) {
        result.NoteNo = std::string(SavedNoteNo) + result.Path;
        platform.Log.Info("[Tommerly] KS report saved to " + result.Path);
    } else {
        result.NoteNo = std::string(FailedNoteNo) + reason;
        platform.Log.Error("[Tommerly] " + reason);
    }
    return result;
}

}  // namespace tommerly::app
