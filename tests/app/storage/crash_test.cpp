// A writer process is killed at random moments while it records observations and saves the outbox, and the
// files are read back after every kill.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/storage/local_store.h"
#include "core/storage/ndjson.h"
#include "engine/platform/platform.h"
#include "support/forked_child.h"
#include "support/read_exactly.h"
#include "support/temp_dir.h"
#include "support/test_seed.h"

namespace tommerly::app {
namespace {

namespace fs = std::filesystem;

constexpr int Rounds = 20;
constexpr int MaxReportsBeforeKill = 40;  // bounds the work: two reports per recorded observation
const std::string ProjectId = "361580";

const core::DateTimeOffset At =
    core::DateTimeOffset::FromParts(2025, 5, 5, 8, 0, 0, core::TimeSpan::FromHours(2));

core::Observation Obs(int seq) {
    core::Observation o;
    o.ElementId = seq;
    o.Verdict = seq % 3 == 0 ? core::Verdict::Avvik : core::Verdict::Godkjent;
    o.MeasuredMm = 1190 + seq * 0.5;
    o.Who = "Demo Bas";
    o.Note =
        "kontroll nr. " + std::to_string(seq) + std::string(seq % 7 * 40, 'x');  // lines of varied length
    o.At = At + core::TimeSpan::FromSeconds(seq);
    return o;
}

std::string EntryId(int seq) {
    return "e" + std::to_string(seq);
}

struct Report {
    char Kind;  // 'L' line appended, 'O' outbox saved, 'E' an error was logged
    int32_t Seq;
};

void Send(int fd, Report r) {
    const ssize_t n = ::write(fd, &r, sizeof r);
    if (n != static_cast<ssize_t>(sizeof r)) ::_exit(3);
}

// The child: what the check screen does for each verdict, reporting each step once it has returned.
[[noreturn]] void Writer(const std::string& folder, int start, int fd) {
    engine::Platform platform;
    platform.Log.SetPrinting(false);
    platform.DataFolder = folder;
    bool failed = false;
    auto listening = platform.Log.Listen([&](const std::string&, const std::string&, engine::LogLevel l) {
        failed |= l == engine::LogLevel::Error;
    });
    core::Outbox box([] { return At.ToUniversalTime(); });
    LocalStore::LoadOutbox(platform, &box);
    for (int seq = start; seq < start + 1000; ++seq) {
        const core::Observation o = Obs(seq);
        LocalStore::Append(platform, ProjectId, &o);
        Send(fd, {failed ? 'E' : 'L', seq});
        box.Enqueue(EntryId(seq), "observation", core::Ndjson::Line(o), ProjectId, std::nullopt);
        LocalStore::SaveOutbox(platform, &box);
        Send(fd, {failed ? 'E' : 'O', seq});
        if (failed) ::_exit(1);
    }
    ::pause();
    ::_exit(0);
}

bool ReadReport(int fd, Report& r) {
    return testing::ReadExactly(fd, &r, sizeof r);
}

std::string ReadFile(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            if (i > start) lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

TEST(StoreCrash, KilledWritersLoseNoReportedLineAndNeverTheOutbox) {
    testing::TempDir dir;
    engine::Platform platform;
    platform.Log.SetPrinting(false);
    platform.DataFolder = dir.Path();
    const std::string logPath = LocalStore::LogPath(platform, ProjectId);
    const std::string outboxPath = LocalStore::OutboxPath(platform);

    // The seed decides how far each writer gets and when it is killed; the moment the kill lands still
    // depends on the machine, so a replay repeats the schedule, not every byte.
    const uint32_t seed = testing::TestSeed(20250505);
    SCOPED_TRACE(testing::ReplayNote(seed));
    std::mt19937 rng(seed);

    std::vector<int> reportedLines;  // every line reported as saved, over all rounds
    std::vector<int> outboxIds;      // the outbox file's entries as last seen whole
    int broken = 0;                  // torn lines left by earlier kills
    int next = 0;
    int kills = 0;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        testing::ForkedChild writer([&](int fd) { Writer(dir.Path(), next, fd); });
        ASSERT_TRUE(writer.Started());
        const int from = writer.ReadFd();

        // Let it get a random way in, then kill it in the middle of whatever it is doing.
        const int before = std::uniform_int_distribution<int>(0, MaxReportsBeforeKill)(rng);
        std::vector<Report> reports;
        Report r{};
        while (static_cast<int>(reports.size()) < before && ReadReport(from, r))
            reports.push_back(r);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(rng)));
        const bool killed = writer.Kill();
        while (ReadReport(from, r))
            reports.push_back(r);
        ASSERT_TRUE(killed) << "the writer ended by itself";
        ++kills;

        int lastSaved = next - 1;
        for (const Report& rep : reports) {
            ASSERT_NE(rep.Kind, 'E') << "the writer logged an error at " << rep.Seq;
            if (rep.Kind == 'L') reportedLines.push_back(rep.Seq);
            if (rep.Kind == 'O') lastSaved = rep.Seq;
        }

        // The log: every reported line reads back, in order, once; only the last line may be new breakage.
        core::Project p;
        p.Id = ProjectId;
        const core::Ndjson::LoadCount count = LocalStore::LoadLog(platform, &p);
        std::vector<int> inLog;
        for (const auto& o : p.Log().Entries())
            inLog.push_back(o->ElementId);
        for (size_t i = 1; i < inLog.size(); ++i)
            ASSERT_LT(inLog[i - 1], inLog[i]) << "lines in order, none twice";
        for (int seq : reportedLines)
            ASSERT_TRUE(std::binary_search(inLog.begin(), inLog.end(), seq))
                << "reported line " << seq << " lost";
        ASSERT_LE(count.Broken, broken + 1);
        if (count.Broken > broken) {
            const auto lines = Lines(ReadFile(logPath));
            ASSERT_FALSE(core::Ndjson::ParseObservation(lines.back())) << "a torn line other than the last";
        }
        broken = count.Broken;
        for (const auto& o : p.Log().Entries())
            ASSERT_EQ(core::Ndjson::Line(*o), core::Ndjson::Line(Obs(o->ElementId)));

        // The outbox: the whole content of the last save reported, or of the one after it; never a mix.
        std::vector<int> ids;
        if (fs::exists(outboxPath)) {
            for (const std::string& line : Lines(ReadFile(outboxPath))) {
                const auto e = core::Ndjson::ParseOutbox(line);
                ASSERT_TRUE(e) << "a broken outbox line: " << line;
                ASSERT_EQ(e->Payload, core::Ndjson::Line(Obs(std::stoi(e->Id.substr(1)))));
                ids.push_back(std::stoi(e->Id.substr(1)));
            }
        }
        std::vector<int> asSaved = outboxIds;
        for (int seq = next; seq <= lastSaved; ++seq)
            asSaved.push_back(seq);
        std::vector<int> oneMore = asSaved;
        oneMore.push_back(lastSaved + 1);
        ASSERT_TRUE(ids == asSaved || ids == oneMore)
            << "outbox holds " << ids.size() << " entries; last reported save had " << asSaved.size();
        outboxIds = ids;

        // The next writer goes on after the last line on the disk, whether or not it was reported.
        if (!inLog.empty()) next = std::max(next, inLog.back() + 1);
        if (!ids.empty()) next = std::max(next, ids.back() + 1);
    }
    EXPECT_EQ(kills, Rounds);
    EXPECT_FALSE(reportedLines.empty()) << "no writer got as far as one line";

    // Whatever a kill left half-done, the next ordinary save tidies it.
    core::Outbox box([] { return At.ToUniversalTime(); });
    LocalStore::LoadOutbox(platform, &box);
    LocalStore::SaveOutbox(platform, &box);
    EXPECT_FALSE(fs::exists(outboxPath + ".tmp"));
    EXPECT_EQ(box.Entries().size(), outboxIds.size());
}

}  // namespace
}  // namespace tommerly::app
