#include "app/work/workspace.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/documents/ks_pdf.h"
#include "app/storage/local_store.h"
#include "app/work/identity.h"
#include "core/checklists/ks.h"
#include "core/storage/ndjson.h"
#include "engine/platform/platform.h"
#include "support/temp_dir.h"

namespace tommerly::app {
namespace {

namespace fs = std::filesystem;

// One device: its data folder, the persona signed in, and the bundled project's workspace, as a start of
// the app makes them.
struct Device {
    explicit Device(const std::string& dataFolder) {
        platform.DataFolder = dataFolder;
        platform.Clock.Freeze(
            core::DateTimeOffset::FromParts(2026, 4, 1, 9, 0, 0, core::TimeSpan::FromHours(2)));
        identity = std::make_unique<Identity>(platform);
        identity->SetPersona(2);  // the foreman, who records on the project
        EXPECT_FALSE(identity->EnterHouse(identity->Dev().Linbakken, nullptr));
        work = std::make_unique<Workspace>(platform, *identity, identity->Dev().Linbakken,
                                           identity->Dev().Firma);
        work->Open();
    }
    engine::Platform platform;
    std::unique_ptr<Identity> identity;
    std::unique_ptr<Workspace> work;
};

core::Observation Verdict(int32_t element, double mm) {
    core::Observation o;
    o.ElementId = element;
    o.Verdict = core::Verdict::Godkjent;
    o.MeasuredMm = mm;
    o.Who = "Demo Bas";
    o.At = core::DateTimeOffset::FromParts(2026, 4, 1, 9, 0, 0, core::TimeSpan::FromHours(2));
    o.ModelVersion = "v1";
    return o;
}

size_t LinesIn(const std::string& path) {
    std::ifstream in(path);
    size_t n = 0;
    for (std::string line; std::getline(in, line);)
        n += !line.empty();
    return n;
}

std::string LogPath(const Device& d) {
    return LocalStore::LogPath(d.platform, std::string("361580"));
}

TEST(WorkspaceRecording, WhatTheScreenIsToldIsWhatARestartFinds) {
    // Saved: both files hold it, and a restart reads it back once.
    {
        testing::TempDir data;
        {
            Device d(data.Path());
            const RecordOutcome saved = d.work->Record(Verdict(10, 5000));
            EXPECT_EQ(saved.Status, RecordStatus::Saved);
            ASSERT_TRUE(saved.Kept);
            EXPECT_EQ(d.work->Unsent(), 1);
            EXPECT_EQ(LinesIn(LogPath(d)), 1u);
        }
        Device again(data.Path());
        EXPECT_EQ(again.work->Log().Entries().size(), 1u);
        EXPECT_EQ(again.work->Unsent(), 1);
    }
    // The outbox file cannot be written (the data folder is a file): nothing is kept, not even in memory,
    // and the log file is not touched either.
    {
        testing::TempDir data;
        const std::string blocked = data.Path() + "/fil";
        std::ofstream(blocked) << "ikke en mappe";
        Device d(blocked);
        const RecordOutcome refused = d.work->Record(Verdict(10, 5000));
        EXPECT_EQ(refused.Status, RecordStatus::NotSaved);
        EXPECT_FALSE(refused.Kept);
        EXPECT_EQ(d.work->Log().Entries().size(), 0u);
        EXPECT_EQ(d.work->Unsent(), 0);
        Device again(blocked);
        EXPECT_EQ(again.work->Log().Entries().size(), 0u);
        EXPECT_EQ(again.work->Unsent(), 0);
    }
    // Signed in but not on the project: refused by the write rule, nothing written.
    {
        testing::TempDir data;
        Device d(data.Path());
        d.identity->LeaveHouse();
        EXPECT_EQ(d.work->Record(Verdict(10, 5000)).Status, RecordStatus::Refused);
        EXPECT_EQ(d.work->Unsent(), 0);
        EXPECT_FALSE(fs::exists(LocalStore::OutboxPath(d.platform)));
    }
}

// The app stopped between the outbox write and the log append (or the log could not take the line): the
// outbox holds a verdict the log does not. The next start adds it to the log, once.
TEST(WorkspaceRecording, AVerdictOnlyTheOutboxHoldsIsBroughtIntoTheLogOnceAtTheNextStart) {
    testing::TempDir data;
    std::string logPath;
    {
        Device d(data.Path());
        logPath = LogPath(d);
        // The project's log folder is a file, so the append fails after the outbox was written.
        fs::create_directories(fs::path(logPath).parent_path().parent_path());
        std::ofstream(fs::path(logPath).parent_path()) << "ikke en mappe";
        EXPECT_EQ(d.work->Record(Verdict(10, 5000)).Status, RecordStatus::Saved);
        EXPECT_EQ(d.work->Record(Verdict(11, 7496)).Status, RecordStatus::Saved);
        EXPECT_EQ(d.work->Unsent(), 2);
        fs::remove(fs::path(logPath).parent_path());
    }
    {
        Device d(data.Path());
        EXPECT_EQ(d.work->Log().Entries().size(), 2u);
        EXPECT_EQ(LinesIn(logPath), 2u);
        EXPECT_EQ(d.work->Unsent(), 2);
        EXPECT_TRUE(d.work->Log().Current(11));
    }
    Device third(data.Path());
    EXPECT_EQ(third.work->Log().Entries().size(), 2u) << "nothing doubled by a second start";
    EXPECT_EQ(LinesIn(logPath), 2u);
}

// A disk that fills up while verdicts are recorded: every verdict the screen was told is saved is there after
// a restart, in the log and in the outbox alike, and none it was told is not. Needs the right to mount a
// small memory file system (root, as CI runs).
TEST(WorkspaceRecording, OnAFullDiskTheLogAndTheOutboxAgreeAfterARestart) {
    testing::TempDir data;
    if (::mount("tmpfs", data.Path().c_str(), "tmpfs", 0, "size=48k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount(at.c_str()); }
    } unmount{data.Path()};
    int saved = 0, notSaved = 0;
    {
        Device d(data.Path());
        for (int i = 0; i < 400 && notSaved < 20; ++i) {
            const RecordOutcome r = d.work->Record(Verdict(1 + i % 50, 5000 + i));
            if (r.Saved())
                ++saved;
            else
                ++notSaved;
            EXPECT_NE(r.Status, RecordStatus::Refused);
        }
        ASSERT_GT(saved, 0);
        ASSERT_GT(notSaved, 0) << "the disk never filled";
        EXPECT_EQ(d.work->Log().Entries().size(), size_t(saved));
        EXPECT_EQ(d.work->Unsent(), saved);
    }
    Device again(data.Path());
    EXPECT_EQ(again.work->Log().Entries().size(), size_t(saved));
    EXPECT_EQ(again.work->Unsent(), saved);
}

std::string PdfText(const std::string& path) {
    std::string text;
    if (FILE* p = popen(("pdftotext -layout -enc UTF-8 '" + path + "' -").c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
            text.append(buf, n);
        pclose(p);
    }
    return text;
}

// The report is headed by the open project and the firm that owns it, not by the app.
TEST(WorkspaceKs, TheReportNamesTheProjectsFirmInTextAndPdf) {
    testing::TempDir data;
    Device d(data.Path());
    const KsHeader h = d.work->Header();
    EXPECT_EQ(h.ProjectId, "361580");
    EXPECT_EQ(h.ProjectName, "Linbakken 15");
    EXPECT_EQ(h.Address, "Linbakken 15, 1234 Vika");
    EXPECT_EQ(h.Business, "Vensa Bygg AS");

    const core::KsReport report = d.work->Report("v1", "Demo Bas");
    const std::string text = core::Ks::ToText(report);
    EXPECT_NE(text.find("Foretak       : Vensa Bygg AS\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Tommerly"), std::string::npos) << text;

    const KsPdfResult written = KsPdf::Write(d.platform, report);
    ASSERT_TRUE(written.Ok()) << written.NoteNo;
    const std::string pdf = PdfText(KsPdf::PathFor(d.platform, report));
    EXPECT_NE(pdf.find("Vensa Bygg AS"), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("Linbakken 15"), std::string::npos) << pdf;
}

}  // namespace
}  // namespace tommerly::app
