/*
 * Writes reports to PDF in a temporary folder, reads them back with pdftotext and pdffonts, and
 * compares them word by word with the plain-text form of the same report. PdfWords and TextWords
 * bring the two to one shape: the first takes out the page feet, the second takes out the ruled
 * lines and puts in the counts that the PDF shows. Comparing words and not lines makes wrapping
 * and column spacing irrelevant. A listener on the platform's log collects the messages, so that
 * outcomes are checked there too. File names, a failing write and line wrapping have tests of
 * their own.
 */
#include "app/documents/ks_pdf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/documents/pdf_document.h"
#include "core/checklists/ks.h"
#include "core/checklists/starter_checklist.h"
#include "core/common/device_culture.h"
#include "engine/platform/platform.h"
#include "support/temp_dir.h"

namespace tommerly::app {
namespace {

namespace fs = std::filesystem;
using core::Answer;
using engine::LogLevel;

// The file names expected below end in 1000, the hour at this +1 offset; in UTC it would be 0900.
const core::DateTimeOffset Now =
    core::DateTimeOffset::FromParts(2026, 3, 2, 10, 0, 0, core::TimeSpan::FromHours(1));

core::ChecklistAnswer Answered(std::string id, Answer a, int minutesBefore) {
    core::ChecklistAnswer x;
    x.ItemId = std::move(id);
    x.Answer = a;
    x.Who = "Demo Bas";
    x.At = Now - core::TimeSpan::FromMinutes(minutesBefore);
    return x;
}

// The demo project's report as the KS tab makes it, part way through the work: every kind of answer, measured
// values with and without an expected one, a missing photo, a note of two lines and points not yet answered.
core::KsReport DemoReport(const core::Checklist& checklist) {
    core::ChecklistAnswers answers;
    // The key is read before the move takes effect: std::move is only a cast, and the answer is
    // emptied first inside the assignment, after the subscript has used ItemId. A second answer to
    // the same point would replace the first.
    auto add = [&](core::ChecklistAnswer a) { answers[a.ItemId] = std::move(a); };
    core::ChecklistAnswer membran = Answered("bunnsvill.membran", Answer::Ok, 300);
    membran.HasPhoto = true;
    add(membran);
    core::ChecklistAnswer vater = Answered("bunnsvill.vater", Answer::Ok, 290);
    vater.ValueMm = 3;
    add(vater);
    core::ChecklistAnswer cc = Answered("bindingsverk.cc", Answer::Ok, 120);
    cc.ValueMm = 598;
    add(cc);
    core::ChecklistAnswer hoyde = Answered("bindingsverk.hoyde", Answer::Avvik, 115);
    hoyde.ValueMm = 2400;
    hoyde.InstrumentNo = "Laser";
    hoyde.Note = "Toppsvill må justeres\nsjekkes igjen etter innfesting";
    add(hoyde);
    add(Answered("bindingsverk.stender_under_takstol", Answer::Ok, 110));
    add(Answered("apninger.storrelse", Answer::IkkeRelevant, 60));
    core::ChecklistAnswer diagonal = Answered("apninger.diagonal", Answer::Ok, 30);
    diagonal.ValueMm = 1196.5;
    diagonal.Who = "meg";
    add(diagonal);
    // Deviations come out as measured minus expected: 598 − 600 = −2, 2400 − 2412 = −12 and 1196.5
    // − 1194 = +2.5. bunnsvill.vater has a value of 3 but is left out here, which gives the case
    // of a measurement with nothing to compare it with.
    const core::ExpectedValues expected = {
        {"bindingsverk.cc", 600}, {"bindingsverk.hoyde", 2412}, {"apninger.diagonal", 1194}};
    return core::Ks::Build("361580", "Linbakken 15", "Linbakken 15, 1234 Vika", "Tommerly", "v1", "meg", Now,
                           &checklist, &answers, &expected);
}

// Runs a command through the shell and returns what it prints on standard output. The exit status
// is not looked at, and a pipe that cannot be opened gives an empty string, so a failed tool shows
// up as missing text in the caller's comparison. Callers put paths in single quotes, so a path
// must not contain one.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

bool HasCommand(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Splits on any run of white space. That covers line breaks and also the form feed that pdftotext
// puts between pages, which would otherwise stick to the first word of the next page.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Where two word lists first part, with some words around it.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    auto around = [i](const std::vector<std::string>& v) {
        std::string s;
        // Shows up to five words on each side. The test on i keeps the unsigned subtraction from
        // wrapping: a difference at word 2 starts from 0, one at word 20 from 15.
        for (size_t j = i >= 5 ? i - 5 : 0; j < std::min(v.size(), i + 6); ++j)
            s += (j == i ? "»" : "") + v[j] + (j == i ? "« " : " ");
        return s;
    };
    return "at word " + std::to_string(i) + "\n  text: " + around(a) + "\n  pdf:  " + around(b);
}

struct KsPdfTest : ::testing::Test {
    testing::TempDir dir;
    engine::Platform platform;
    std::vector<std::pair<std::string, LogLevel>> log;
    // Declared after log, so it is destroyed before the list that its callback appends to.
    engine::Subscription listening;
    core::Checklist checklist = core::StarterChecklist::Build();

    KsPdfTest() {
        platform.Log.SetPrinting(false);
        platform.PackageFolder = TOMMERLY_ASSETS_DIR;
        platform.DataFolder = dir.File("data");
        listening = platform.Log.Listen(
            [this](const std::string& m, const std::string&, LogLevel l) { log.emplace_back(m, l); });
    }
    // Checked here and not in the constructor, because ASSERT_TRUE returns from the function it
    // stands in, which a constructor does not allow. A fatal failure in SetUp also keeps the test
    // body from running.
    void SetUp() override {
        ASSERT_TRUE(HasCommand("pdftotext") && HasCommand("pdffonts"))
            << "poppler-utils reads the PDFs back (scripts/setup.sh installs it)";
    }

    // The PDF's words in reading order, its page feet taken out and counted.
    std::vector<std::string> PdfWords(const std::string& path, int& pages) {
        // -layout keeps the words of one printed row together, so that columns read across as in
        // the plain text; the final dash sends the result to standard output.
        const std::string text = Output("pdftotext -layout -enc UTF-8 '" + path + "' -");
        // Has to match the whole line, so the same words inside a note would stay in the text.
        const std::regex foot(R"(^\s*Side (\d+) av (\d+)\s*$)");
        std::string kept;
        pages = 0;
        std::istringstream in(text);
        int seen = 0;
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (std::regex_match(line, m, foot)) {
                EXPECT_EQ(std::stoi(m[1]), ++seen) << "page feet in order";
                pages = std::stoi(m[2]);
                continue;
            }
            kept += line + "\n";
        }
        // The total comes from the last foot read. With no feet at all both numbers are 0 and this
        // passes, which is why callers also check pages.
        EXPECT_EQ(seen, pages) << "one foot per page";
        return Words(kept);
    }

    // The plain-text document's words, its rules left out (the PDF draws them as lines), with the KS screen's
    // three counts under the header as the PDF shows them.
    static std::vector<std::string> TextWords(const core::KsReport& r, const std::string& statistics) {
        std::istringstream in(core::Ks::ToText(r));
        std::string kept;
        for (std::string line; std::getline(in, line);) {
            if (line == std::string(60, '=') || line == std::string(60, '-')) continue;
            kept += line + "\n";
            // The counts go in right after this line because the lists are compared by position;
            // anywhere else, each later word would be out of step.
            if (line.starts_with("Skrevet ut")) kept += statistics + "\n";
        }
        return Words(kept);
    }
};

TEST_F(KsPdfTest, ThePdfCarriesEveryTextOfTheReportInOrder) {
    for (const char* mark : {".", ","}) {
        SCOPED_TRACE(std::string("decimal mark ") + mark);
        core::DeviceCulture::Set(mark, "-");
        const core::KsReport r = DemoReport(checklist);
        log.clear();
        const KsPdfResult written = KsPdf::Write(platform, r);
        // The plain document in the same culture. 7 of 11 answered (the not-relevant one counts), one
        // deviation, two required photos missing (one on an answered point, one on a point not yet answered).
        const std::vector<std::string> text = TextWords(r, "Besvart 7 av 11\nAvvik 1\nManglende foto 2");
        // Both documents have been made by now, so the culture is no longer needed. Resetting it
        // ahead of the first ASSERT matters: a fatal failure returns at once and would leave the
        // changed culture to the tests that follow.
        core::DeviceCulture::Reset();
        ASSERT_TRUE(written.Ok()) << written.NoteNo;
        EXPECT_EQ(written.Path, dir.File("data/ks/KS-361580-2026-03-02-1000.pdf"));
        EXPECT_EQ(written.NoteNo, "Lagret som PDF: " + written.Path);
        ASSERT_EQ(log.size(), 1u) << log[0].first;
        EXPECT_EQ(log[0], std::make_pair("[Tommerly] KS report saved to " + written.Path, LogLevel::Info));
        EXPECT_FALSE(fs::exists(written.Path + ".tmp"));

        int pages = 0;
        const std::vector<std::string> pdf = PdfWords(written.Path, pages);
        EXPECT_EQ(pdf, text) << FirstDifference(text, pdf);
        EXPECT_GE(pages, 1);
        // Equal lists would also pass if both documents left the same thing out, so the telling
        // words are looked for by themselves. They must match whole words, brackets included. The
        // same spellings are expected in both rounds: the deviation has a decimal comma and a true
        // minus sign even when the culture is set to "." and "-".
        for (const char* w : {"(avvik", "−12", "+2,5", "merknad:", "MANGLER", "[FEIL]", "[IR"})
            EXPECT_NE(std::find(pdf.begin(), pdf.end(), w), pdf.end()) << w;

        if (const char* pictures = std::getenv("TOMMERLY_TEST_PICTURES"))
            fs::copy_file(written.Path,
                          std::string(pictures) + "/ks" + (mark[0] == '.' ? "" : "-komma") + ".pdf",
                          fs::copy_options::overwrite_existing);
    }
}

TEST_F(KsPdfTest, TheAppsOwnFacesAreEmbedded) {
    // Checked first because missing faces do not make the write fail: the built-in face steps in,
    // and the font names below would then be the first sign of it.
    ASSERT_TRUE(fs::exists(std::string(TOMMERLY_ASSETS_DIR) + "/fonts/archivo-latin-400-normal.woff2"))
        << "the font faces are installed by scripts/setup.sh (scripts/setup.d/fonts.sh)";
    const KsPdfResult written = KsPdf::Write(platform, DemoReport(checklist));
    ASSERT_TRUE(written.Ok()) << written.NoteNo;
    const std::string fonts = Output("pdffonts '" + written.Path + "'");
    for (const char* face : {"Archivo", "IBMPlexMono"})
        EXPECT_NE(fonts.find(face), std::string::npos) << fonts;
    std::istringstream in(fonts);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);  // the heading and its rule
    int listed = 0;
    for (; std::getline(in, line); ++listed)
        EXPECT_NE(line.find(" yes "), std::string::npos) << "embedded: " << line;
    // Keeps the loop above from passing on an empty list.
    EXPECT_GE(listed, 3);
    EXPECT_TRUE(log.size() == 1 && log[0].second == LogLevel::Info) << "no warning about a missing face";
}

TEST_F(KsPdfTest, WithoutTheAppsFacesTheBuiltInOneSpeaksForThemWithAWarning) {
    platform.PackageFolder = dir.File("tom-pakke");
    const core::KsReport r = DemoReport(checklist);
    const KsPdfResult written = KsPdf::Write(platform, r);
    ASSERT_TRUE(written.Ok()) << written.NoteNo;
    int warnings = 0;
    for (const auto& [m, l] : log)
        if (l == LogLevel::Warning) {
            ++warnings;
            EXPECT_TRUE(m.starts_with("[Tommerly] font ")) << m;
        }
    EXPECT_EQ(warnings, 4) << "one line per missing face file";
    int pages = 0;
    const std::vector<std::string> text = TextWords(r, "Besvart 7 av 11\nAvvik 1\nManglende foto 2");
    const std::vector<std::string> pdf = PdfWords(written.Path, pages);
    // The replacement face changes the look only; each word still has to come through, in the same
    // order.
    EXPECT_EQ(pdf, text) << FirstDifference(text, pdf);
    EXPECT_NE(Output("pdffonts '" + written.Path + "'").find("DejaVu"), std::string::npos);
}

TEST_F(KsPdfTest, AReportWithoutPointsAndOneOfManyPages) {
    {
        SCOPED_TRACE("no points: not complete, with no gaps");
        const core::KsReport r = core::Ks::Build("361580", "Linbakken 15", "Linbakken 15, 1234 Vika",
                                                 "Tommerly", "v1", "meg", Now, nullptr, nullptr, nullptr);
        const KsPdfResult written = KsPdf::Write(platform, r);
        ASSERT_TRUE(written.Ok()) << written.NoteNo;
        int pages = 0;
        const std::vector<std::string> pdf = PdfWords(written.Path, pages);
        const std::vector<std::string> text = TextWords(r, "Besvart 0 av 0\nAvvik 0\nManglende foto 0");
        EXPECT_EQ(pdf, text) << FirstDifference(text, pdf);
        EXPECT_EQ(pages, 1);
    }
    {
        SCOPED_TRACE("every point answered with a long note: several pages, each with its foot");
        core::ChecklistAnswers answers;
        for (const auto& phase : checklist.Phases)
            for (const auto& item : phase.Items) {
                core::ChecklistAnswer a = Answered(item.Id, Answer::Avvik, 10);
                a.HasPhoto = true;
                a.ValueMm = 1000.25;
                // The 40 letters in a row have no place to break. Cut over two lines they would
                // read back as two words, and the comparison with the plain text would fail.
                a.Note = "Må utbedres før lukking. " + std::string(40, 'x') +
                         " Rettholt lagt på i tre høyder, avvik størst ved toppsvill og ved hjørnet mot øst; "
                         "tømrer og bas er enige om tiltak.";
                answers[item.Id] = a;
            }
        const core::KsReport r =
            core::Ks::Build("Hus 15/2", "Linbakken 15", "Linbakken 15, 1234 Vika", "Tommerly", "v2",
                            "Demo Prosjektleder", Now, &checklist, &answers, nullptr);
        const KsPdfResult written = KsPdf::Write(platform, r);
        ASSERT_TRUE(written.Ok()) << written.NoteNo;
        int pages = 0;
        const std::vector<std::string> pdf = PdfWords(written.Path, pages);
        const std::vector<std::string> text = TextWords(r, "Besvart 11 av 11\nAvvik 11\nManglende foto 0");
        EXPECT_EQ(pdf, text) << FirstDifference(text, pdf);
        EXPECT_GE(pages, 2);
    }
}

TEST_F(KsPdfTest, FileNamesStayInTheKsFolderOneForEachProject) {
    core::KsReport r;
    r.GeneratedAt = Now;
    r.ProjectId = "361580";
    EXPECT_EQ(KsPdf::FileName(r), "KS-361580-2026-03-02-1000.pdf");

    std::set<std::string> names;
    // "Hus 15/2" and "Hus_15_2" would become one name if awkward characters were simply swapped
    // for underscores, and one project's report would overwrite the other's. The ids with dots and
    // slashes must not lead out of the folder, and an empty id still needs a name.
    for (const char* id : {"361580", "../../etc/passwd", "..", "", "øst 1", "Hus 15/2", "Hus_15_2", "a\\b"}) {
        SCOPED_TRACE(id);
        r.ProjectId = id;
        const std::string name = KsPdf::FileName(r);
        EXPECT_TRUE(name.starts_with("KS-") && name.ends_with("-2026-03-02-1000.pdf")) << name;
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
        EXPECT_TRUE(names.insert(name).second) << "two projects, one file: " << name;
        EXPECT_EQ(fs::path(KsPdf::PathFor(platform, r)).parent_path(), fs::path(dir.File("data/ks")));
    }
}

TEST_F(KsPdfTest, AFolderThatCannotBeWrittenGivesTheReasonAndNoFile) {
    dir.Write("fil", "x");
    // "fil" is an ordinary file, so no folder can be made beneath it. This fails whatever rights
    // the user has, which a folder without write permission would not do for root.
    platform.DataFolder = dir.File("fil/data");
    const KsPdfResult written = KsPdf::Write(platform, DemoReport(checklist));
    EXPECT_FALSE(written.Ok());
    EXPECT_EQ(written.Path, "");
    ASSERT_TRUE(written.NoteNo.starts_with("Kunne ikke lage PDF: ")) << written.NoteNo;
    const std::string reason = written.NoteNo.substr(std::string("Kunne ikke lage PDF: ").size());
    EXPECT_NE(reason.find("Not a directory"), std::string::npos) << reason;
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], std::make_pair("[Tommerly] " + reason, LogLevel::Error));
}

// Wrapping keeps every character, in order, and no line is wider than asked, however the text is made.
TEST_F(KsPdfTest, WrappedLinesFitAndKeepEveryCharacter) {
    PdfDocument doc(platform, "wrap");
    const PdfStyle style{PdfFace::Regular, 10, {}};
    // The runs of x and W are wider than the narrow columns and have to be cut inside the word.
    // The last text has characters of two, three and four bytes, which a cut must not lose.
    const std::vector<std::string> texts = {
        "",
        "kort",
        "Grunnmurspapp/svillemembran sammenhengende under hele svillen, og tettet mot grunnmuren i skjøtene",
        std::string(300, 'x'),
        "to\nlinjer og et langt ord: " + std::string(120, 'W') + " til slutt",
        "æøå ÆØÅ −12 mm — ± × · “sitat” 😀",
    };
    for (double width : {60.0, 150.0, PdfDocument::ContentWidth}) {
        for (const std::string& t : texts) {
            SCOPED_TRACE(t + " in " + std::to_string(width));
            const std::vector<std::string> lines = doc.Wrap(t, style, width);
            // Even the empty text gives a line.
            ASSERT_FALSE(lines.empty());
            std::string joined, original;
            for (const std::string& line : lines) {
                EXPECT_LE(doc.Width(line, style), width) << line;
                EXPECT_FALSE(line.starts_with(" ") || line.ends_with(" ")) << "«" << line << "»";
                joined += line;
            }
            // A space at a break is dropped and a newline becomes a new line, so both sides are
            // compared without them. Going byte by byte is fine in UTF-8, where neither byte
            // occurs inside a longer character.
            for (char c : t)
                if (c != ' ' && c != '\n') original += c;
            std::erase(joined, ' ');
            EXPECT_EQ(joined, original);
        }
    }
}

}  // namespace
}  // namespace tommerly::app
