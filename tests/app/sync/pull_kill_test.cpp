// The project leader's program, pulling the team's 1 500 observations from the sync service on loopback,
// is killed at a seeded moment of the pull and started again: its log file ends with every observation
// once, on SQLite and on PostgreSQL.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/checking/observation.h"
#include "core/common/date_format.h"
#include "core/common/guid.h"
#include "core/storage/ndjson.h"
#include "support/child_process.h"
#include "support/postgres_cluster.h"
#include "support/sync_service.h"
#include "support/temp_dir.h"
#include "support/test_seed.h"

namespace tommerly::app {
namespace {

using nlohmann::json;
using testing::ChildProcess;
using testing::PostgresCluster;
using testing::SyncService;
using testing::TempDir;
using Clock = std::chrono::steady_clock;

constexpr int Observations = 1500;
constexpr int Rounds = 40;
const std::string Project = "361580";

// The foreman's observations, one per element 1…1500, sent to the service in batches it takes.
bool Seed(const SyncService& service, const std::string& token) {
    const core::DateTimeOffset start = *core::DateFormat::ParseRoundTrip("2025-03-14T07:00:00.0000000+01:00");
    httplib::Client c("127.0.0.1", service.Port());
    for (int first = 1; first <= Observations; first += 500) {
        std::string body;
        for (int id = first; id < first + 500 && id <= Observations; ++id) {
            core::Observation o;
            o.ElementId = id;
            o.Verdict = id % 7 == 0 ? core::Verdict::Avvik : core::Verdict::Godkjent;
            o.MeasuredMm = id * 0.5;
            o.Who = "Demo Bas";
            o.At = start + core::TimeSpan::FromSeconds(id);
            core::OutboxEntry e;
            e.Id = core::Guid::New().Text();
            e.Kind = "observation";
            e.Payload = core::Ndjson::Line(o);
            e.ProjectId = Project;
            e.CreatedAt = o.At;
            body += core::Ndjson::Line(e) + "\n";
        }
        auto r = c.Post(("/v1/projects/" + Project + "/observations").c_str(),
                        {{"Authorization", "Bearer " + token}}, body, "application/x-ndjson");
        if (!r || r->status != 200) return false;
    }
    return true;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// How often each element's observation is in the log file, read line by line as written (a reader that
// passed over doubles would hide them).
std::map<int, int> Lines(const std::string& logFile) {
    std::map<int, int> times;
    std::istringstream in(ReadFile(logFile));
    std::string line;
    while (std::getline(in, line))
        if (auto o = core::Ndjson::ParseObservation(line)) ++times[o->ElementId];
    return times;
}

// What one round came to: killed at `KillAt` ms after the first pulled line, then started again.
struct Round {
    int KillAt = 0;
    std::string Failed;  // a round that could not be run, and why
    bool MidPull = false;
    int Doubled = 0;
    int Missing = 0;
};

void RunRound(Round& r, const SyncService& service, const std::string& token) {
    TempDir phone;
    const std::string logFile = phone.Path() + "/vezaraz/prosjekt/" + Project + "/log.ndjson";
    const std::vector<std::string> args = {"--headless", "--no-render", "--assets",  TOMMERLY_ASSETS_DIR,
                                           "--data-dir", phone.Path(),  "--persona", "leder",
                                           "--open",     Project,       "--sync",    service.Url(),
                                           "--token",    token,         "--frames",  "100000"};
    {
        ChildProcess run(TOMMERLY_PROGRAM, args, phone.Path() + "/first.log");
        const auto until = Clock::now() + std::chrono::seconds(30);
        while (run.Running() && !std::filesystem::exists(logFile) && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!std::filesystem::exists(logFile)) {
            r.Failed = "nothing pulled: " + ReadFile(phone.Path() + "/first.log");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(r.KillAt));
        run.Signal(SIGKILL);
        run.Wait();
        r.MidPull = Lines(logFile).size() < static_cast<size_t>(Observations);
    }
    {
        // Started again, it goes on until the log holds every observation.
        ChildProcess run(TOMMERLY_PROGRAM, args, phone.Path() + "/second.log");
        const auto until = Clock::now() + std::chrono::seconds(60);
        while (run.Running() && Clock::now() < until &&
               Lines(logFile).size() < static_cast<size_t>(Observations))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Lines written twice would come before the last new one (the pull goes in the order stored); a
        // moment more for any after it.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        run.Signal(SIGKILL);
        run.Wait();
    }
    const std::map<int, int> times = Lines(logFile);
    for (const auto& [element, n] : times)
        r.Doubled += n > 1 ? n - 1 : 0;
    r.Missing = Observations - static_cast<int>(times.size());
}

class PullKill : public ::testing::TestWithParam<bool> {};

TEST_P(PullKill, ALeaderKilledMidPullEndsWithEveryObservationOnce) {
    const bool postgres = GetParam();
    std::unique_ptr<PostgresCluster> pg;
    if (postgres) {
        pg = std::make_unique<PostgresCluster>();
        TOMMERLY_NEED_POSTGRES(*pg);
    }
    TempDir serviceData;
    SyncService service(TOMMERLY_SYNC_PROGRAM, serviceData.Path(), pg ? pg->Url() : "");
    std::string error;
    ASSERT_TRUE(service.Start(error)) << error;
    ASSERT_TRUE(Seed(service, service.Token("bas")));
    const std::string token = service.Token("leder");
    ASSERT_FALSE(token.empty());

    const uint32_t seed = testing::TestSeed(20250314);
    SCOPED_TRACE(testing::ReplayNote(seed));
    std::mt19937 draw(seed);
    // The pull takes a second and a half or more; the kills fall over all of it.
    std::uniform_int_distribution<int> killAfterMs(0, 1500);
    std::vector<Round> rounds(Rounds);
    for (Round& r : rounds)
        r.KillAt = killAfterMs(draw);
    // A few phones at a time, each with a data folder of its own, so that the rounds take less time.
    constexpr int AtOnce = 4;
    std::atomic<int> next{0};
    std::vector<std::thread> phones;
    for (int i = 0; i < AtOnce; ++i)
        phones.emplace_back([&] {
            for (int k; (k = next++) < Rounds;)
                RunRound(rounds[static_cast<size_t>(k)], service, token);
        });
    for (std::thread& t : phones)
        t.join();

    int midPull = 0, doubled = 0, missing = 0;
    for (size_t k = 0; k < rounds.size(); ++k) {
        const Round& r = rounds[k];
        ASSERT_EQ(r.Failed, "") << "round " << k;
        EXPECT_EQ(r.Doubled, 0) << "round " << k << ", killed " << r.KillAt << " ms after the first line";
        EXPECT_EQ(r.Missing, 0) << "round " << k << ", killed " << r.KillAt << " ms after the first line";
        midPull += r.MidPull;
        doubled += r.Doubled;
        missing += r.Missing;
    }
    std::printf("%s: %d rounds, %d killed mid-pull; %d lines doubled, %d missing\n",
                postgres ? "postgresql" : "sqlite", Rounds, midPull, doubled, missing);
    // Most kills must land inside the pull, or the test proves little.
    EXPECT_GE(midPull, Rounds / 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, PullKill, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "postgresql" : "sqlite"); });

}  // namespace
}  // namespace tommerly::app
