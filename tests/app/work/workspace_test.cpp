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
#include "app/storage/price_store.h"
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

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

core::PriceList OneOption(const std::string& id, int amount) {
    core::TilvalgOption o;
    o.Id = id;
    o.GroupId = "g";
    o.LabelNo = "Tilvalg " + id;
    o.Kind = core::PriceKind::Fast;
    o.Amount = core::Decimal(amount);
    o.GuestVisible = true;
    core::PriceList l;
    l.Id = "liste";
    l.BusinessId = "firma-1";
    l.Version = "1";
    l.BasePriceExMva = core::Decimal(1'000'000);
    l.Options = {o};
    return l;
}

// A project of the service opened from a downloaded package folder, as the project switch makes it.
std::unique_ptr<Workspace> ServiceWorkspace(Device& d, const std::string& projectId,
                                            const std::string& folder) {
    auto project = std::make_shared<core::Project>();
    project->Id = projectId;
    auto work = std::make_unique<Workspace>(d.platform, *d.identity, project, std::nullopt, folder);
    work->Open();
    return work;
}

std::string WritePackage(const std::string& folder, const core::PriceList& list) {
    fs::create_directories(folder);
    const std::string path = (fs::path(folder) / PriceStore::FileName).string();
    std::ofstream(path, std::ios::binary) << PriceStore::ToJson(list);
    return path;
}

TEST(WorkspacePrices, AServiceProjectsEditIsKeptForItAloneAndOutlivesTheRunAndANewPackage) {
    testing::TempDir data;
    const std::string pakker = (fs::path(data.Path()) / LocalStore::Folder / "pakker").string();
    const std::string v2 = WritePackage(pakker + "/p-7/2", OneOption("dor", 20'000));
    WritePackage(pakker + "/p-7/3", OneOption("dor", 30'000));
    WritePackage(pakker + "/p-8/1", OneOption("dor", 40'000));
    const std::string packageBefore = FileText(v2);

    std::string bundledPath, bundledBefore;
    {
        Device d(data.Path());
        // The bundled project's edited copy, from an earlier run.
        d.work->UsePrices(OneOption("tak", 5'000));
        ASSERT_TRUE(d.work->SavePrices()->Saved);
        bundledPath = PriceStore::EditedPath(d.platform);
        bundledBefore = FileText(bundledPath);

        auto work = ServiceWorkspace(d, "p-7", pakker + "/p-7/2");
        ASSERT_NE(work->Prices(), nullptr);
        EXPECT_EQ(work->Prices()->Options.at(0).Amount, core::Decimal(20'000));
        ASSERT_TRUE(work->SetAmount(0, core::Decimal(25'500)));
        const std::optional<PriceSaveResult> saved = work->SavePrices();
        ASSERT_TRUE(saved && saved->Saved) << (saved ? saved->NoteNo : "");
        EXPECT_EQ(saved->Path, PriceStore::EditedPathOf(d.platform, "p-7"));
        EXPECT_EQ(saved->Path.find(pakker), std::string::npos) << saved->Path;
    }
    // A new run: the edit wins over the package it came from and over the next version's package.
    Device again(data.Path());
    for (const std::string& folder : {pakker + "/p-7/2", pakker + "/p-7/3"}) {
        auto work = ServiceWorkspace(again, "p-7", folder);
        ASSERT_NE(work->Prices(), nullptr) << folder;
        EXPECT_EQ(work->Prices()->Options.at(0).Amount, core::Decimal(25'500)) << folder;
    }
    // Another service project keeps its package's list; the package and the bundled project's file are
    // as they were, and the bundled project reads its own edit.
    auto eight = ServiceWorkspace(again, "p-8", pakker + "/p-8/1");
    ASSERT_NE(eight->Prices(), nullptr);
    EXPECT_EQ(eight->Prices()->Options.at(0).Amount, core::Decimal(40'000));
    EXPECT_EQ(FileText(v2), packageBefore);
    EXPECT_EQ(FileText(bundledPath), bundledBefore);
    ASSERT_NE(again.work->Prices(), nullptr);
    EXPECT_EQ(again.work->Prices()->Options.at(0).Id, "tak");
    EXPECT_EQ(again.work->Prices()->Options.at(0).Amount, core::Decimal(5'000));
}

}  // namespace
}  // namespace tommerly::app
