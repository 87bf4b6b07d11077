// A verdict said to be saved survives a crash: the real program records verdict after verdict
// (record_verdicts.script) on one data folder and is killed with SIGKILL at a random moment, round after
// round. After each kill a fresh start reads the folder back, and the files must hold what the screen
// promised: every verdict whose "… lagret" had shown is in the project log and in the outbox, every log line
// has its outbox entry (the outbox is written first), the outbox (always replaced whole) reads back line for
// line, and the log (appended) has at most one torn line per kill.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/checking/verdict.h"
#include "core/storage/ndjson.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/test_seed.h"

namespace tommerly::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int Rounds = 4;
constexpr int VerdictsInScript = 12;
// One verdict takes about 14 frames (aim, settle, type, tap, "lagret"): a kill up to this long after the
// k-th verdict lands anywhere in the next one.
constexpr int LatestKillMs = 300;

const std::string Program = TOMMERLY_PROGRAM;
const std::string Script =
    std::string(TOMMERLY_SOURCE_DIR) + "/tests/app/screens/check/record_verdicts.script";

// What identifies a verdict here: the script types a different value for each.
using VerdictKey = std::tuple<core::Verdict, double>;

std::string Name(const VerdictKey& k) {
    return std::string(std::get<0>(k) == core::Verdict::Godkjent ? "Godkjent" : "Avvik") + " " +
           std::to_string(std::get<1>(k));
}

// "[script] kept 3 Godkjent 4998" → (Godkjent, 4998).
std::optional<VerdictKey> KeptFrom(const std::string& line) {
    const size_t at = line.find("[script] kept ");
    if (at == std::string::npos) return std::nullopt;
    std::istringstream words(line.substr(at + 14));
    int n = 0;
    std::string verdict, value;
    if (!(words >> n >> verdict >> value)) return std::nullopt;
    std::replace(value.begin(), value.end(), ',', '.');
    const core::Verdict v = verdict == "Godkjent" ? core::Verdict::Godkjent
                            : verdict == "Avvik"  ? core::Verdict::Avvik
                                                  : core::Verdict::None;
    return VerdictKey{v, std::stod(value)};
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Lines ended by a line feed, and the unended rest (a torn last write) as a line of its own.
std::vector<std::string> Lines(const std::string& text, bool& unended) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    unended = start < text.size();
    if (unended) lines.push_back(text.substr(start));
    return lines;
}

// The number after `label` in the first output line that has it, e.g. "logg 361580: " → 17.
std::optional<int> NumberAfter(const std::string& output, std::string_view label) {
    const size_t at = output.find(label);
    if (at == std::string::npos) return std::nullopt;
    return std::atoi(output.c_str() + at + label.size());
}

class CheckCrash : public ::testing::Test {
  protected:
    std::vector<std::string> Start() const {
        return {"--headless",        "--no-render", "--locale",  "nb-NO",     "--assets",
                TOMMERLY_ASSETS_DIR, "--data-dir",  data.Path(), "--persona", "arbeider"};
    }
    std::string LogPath() const { return data.File("vezaraz/prosjekt/361580/log.ndjson"); }
    std::string OutboxPath() const { return data.File("vezaraz/outbox.ndjson"); }

    TempDir data;
};

TEST_F(CheckCrash, EveryVerdictSaidToBeSavedIsOnTheDiskAfterAKill) {
    const uint32_t seed = TestSeed(20261224);
    SCOPED_TRACE(ReplayNote(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> afterVerdict(0, VerdictsInScript - 1);
    std::uniform_int_distribution<int> afterMs(0, LatestKillMs);

    std::multiset<VerdictKey> said;  // every verdict whose "lagret" showed, over all rounds
    size_t tornLines = 0, leftTemporaries = 0, notYetLogged = 0;
    for (int round = 1; round <= Rounds; ++round) {
        const int k = afterVerdict(random);
        const int ms = afterMs(random);
        SCOPED_TRACE("round " + std::to_string(round) + ": killed " + std::to_string(ms) +
                     " ms after verdict " + std::to_string(k) + " was said to be saved");

        // Record until the kill. A line in the pipe was written before the kill, so its "lagret" showed.
        std::vector<std::string> args = Start();
        args.insert(args.end(), {"--open", "361580", "--script", Script});
        ChildProcess run(Program, args, "", true);
        ASSERT_TRUE(run.Started());
        int saidNow = 0;
        bool placed = false;
        std::string failed;
        auto take = [&](const std::optional<std::string>& line) {
            if (!line) return false;
            if (line->find("error:") != std::string::npos) failed = *line;
            if (line->find("[script] placed") != std::string::npos) placed = true;
            if (const auto kept = KeptFrom(*line)) {
                said.insert(*kept);
                ++saidNow;
            }
            return true;
        };
        while (!placed && failed.empty())
            ASSERT_TRUE(take(run.WaitForLine("[script] ", 60000))) << "the house was not placed";
        while (saidNow < k && failed.empty())
            ASSERT_TRUE(take(run.WaitForLine("[script] ", 30000)))
                << "verdict " << saidNow + 1 << " never came";
        ASSERT_EQ(failed, "");
        for (auto until = Clock::now() + std::chrono::milliseconds(ms);
             Clock::now() < until && run.Running();) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            take(run.WaitForLine("[script] ", static_cast<int>(std::max<int64_t>(left.count(), 1))));
        }
        run.Signal(SIGKILL);
        const int ended = run.Wait();
        while (take(run.WaitForLine("[script] ", 5000))) {
        }
        ASSERT_EQ(failed, "");
        ASSERT_EQ(ended, 128 + SIGKILL) << "the program had ended before the kill";

        // The outbox is replaced whole: every line reads back, each an observation with its own id.
        const std::optional<std::string> outboxText = ReadFile(OutboxPath());
        std::multiset<std::string> queued;
        std::set<std::string> ids;
        if (outboxText) {
            bool unended = false;
            for (const std::string& line : Lines(*outboxText, unended)) {
                const auto entry = core::Ndjson::ParseOutbox(line);
                ASSERT_TRUE(entry) << "outbox line does not read: " << line;
                EXPECT_TRUE(ids.insert(entry->Id).second) << "two entries with id " << entry->Id;
                ASSERT_TRUE(entry->Payload && core::Ndjson::ParseObservation(*entry->Payload)) << line;
                queued.insert(*entry->Payload);
            }
            EXPECT_FALSE(unended) << "the outbox ends in a torn line";
        }
        if (std::filesystem::exists(OutboxPath() + ".tmp")) ++leftTemporaries;

        // The log is appended to: good lines, and a torn one at most where a kill cut a write.
        const std::optional<std::string> logText = ReadFile(LogPath());
        std::multiset<VerdictKey> logged;
        std::multiset<std::string> logLines;
        int broken = 0;
        if (logText) {
            bool unended = false;
            for (const std::string& line : Lines(*logText, unended)) {
                if (line.empty()) continue;
                const auto o = core::Ndjson::ParseObservation(line);
                if (!o) {
                    ++broken;
                    continue;
                }
                ASSERT_TRUE(o->MeasuredMm) << line;
                logged.insert({o->Verdict, *o->MeasuredMm});
                logLines.insert(line);
            }
        }
        tornLines = static_cast<size_t>(broken);
        EXPECT_LE(broken, round) << "more torn log lines than kills";

        // Every verdict said to be saved is in the log; every log line is queued; a kill leaves at most one
        // queued verdict that has not reached the log yet.
        for (const VerdictKey& v : said)
            EXPECT_GE(logged.count(v), said.count(v))
                << Name(v) << " was said to be saved but is not in the log";
        for (const std::string& line : logLines)
            EXPECT_GE(queued.count(line), logLines.count(line)) << "logged but not queued: " << line;
        EXPECT_LE(queued.size(), logLines.size() + static_cast<size_t>(round));
        // Nothing beyond what was tried: per round the verdicts said, and the one under way at the kill.
        EXPECT_LE(logLines.size(), said.size() + static_cast<size_t>(round));
        notYetLogged = queued.size() - std::min(queued.size(), logLines.size());

        // A fresh start reads both files back, as many as they hold.
        std::vector<std::string> again = Start();
        again.insert(again.end(), {"--frames", "3"});
        std::string output;
        ASSERT_EQ(ChildProcess::Run(Program, again, output), 0) << output;
        if (logText) {
            EXPECT_EQ(NumberAfter(output, "[Tommerly] logg 361580: "), static_cast<int>(logLines.size()))
                << output;
            if (broken > 0) {
                EXPECT_NE(output.find(std::to_string(broken) + " ødelagte linjer"), std::string::npos);
            }
        } else {
            EXPECT_EQ(said.size(), 0u) << "verdicts said to be saved, and no log file";
        }
        if (outboxText) {
            EXPECT_EQ(NumberAfter(output, "[Tommerly] utboks: "), static_cast<int>(queued.size())) << output;
            EXPECT_NE(output.find(std::to_string(queued.size()) + " ikke sendt"), std::string::npos)
                << output;
        }
        std::printf(
            "round %d: killed %d ms after verdict %d; %d said saved this round, %zu in all; log %zu "
            "lines (%d torn), outbox %zu entries\n",
            round, ms, k, saidNow, said.size(), logLines.size(), broken, queued.size());
    }
    std::printf(
        "after %d kills: %zu verdicts said saved, %zu torn log lines, %zu queued but not yet logged, %zu "
        "temporary outbox files left\n",
        Rounds, said.size(), tornLines, notYetLogged, leftTemporaries);
}

}  // namespace
}  // namespace tommerly::testing
