// A firm from an empty service to a second published version of a row of 46 houses, with two phones: the
// program itself, once per device and run, each on its own data folder and driven by script as a person
// drives it. The leader and the worker sign in with the codes the admin commands printed; the worker places
// the model on the simulated site by two corners and approves two walls on version 1; the leader's phone
// pulls both; version 2 moves one of them 20 mm; the leader reads the table on the draft sheet (a picture)
// and publishes; the worker's phone offers version 2, opens it, and the moved wall waits for a new check
// while the other still counts.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/glb_edit.h"
#include "support/postgres_cluster.h"
#include "support/sync_service.h"
#include "support/temp_dir.h"

namespace tommerly::app {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const std::string Large = std::string(TOMMERLY_GENERATED_DIR) + "/large";

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The value after `key ` on a line of a command's output ("konto …", "kode …").
std::string Field(const std::string& out, const std::string& key) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(key + " ")) return line.substr(key.size() + 1);
    return {};
}

// What one run of the program said (its standard error) and how it ended.
struct PhoneRun {
    int ExitCode = -1;
    std::string Log;
    bool Says(const std::string& text) const { return Log.find(text) != std::string::npos; }
};

// One phone: its data folder, kept across its runs, and the package the simulated site stands (the large
// row, so the house the phone is held at is the model's first).
struct Phone {
    testing::TempDir Data;
    int Runs = 0;

    PhoneRun Start(const std::string& service, const std::string& script, bool drawn,
                   const std::string& shots = "", int seconds = 90) {
        const std::string name = "run" + std::to_string(++Runs);
        Data.Write(name + ".script", script);
        std::vector<std::string> args = {drawn ? "--headless" : "--no-render",
                                         "--assets",
                                         Large,
                                         "--data-dir",
                                         Data.Path(),
                                         "--sync",
                                         service,
                                         "--script",
                                         Data.File(name + ".script")};
        if (!shots.empty()) args.insert(args.end(), {"--screenshot-dir", shots});
        PhoneRun run;
        {
            testing::ChildProcess p(TOMMERLY_PROGRAM, args, Data.File(name + ".log"));
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
            while (p.Running() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (p.Running()) p.Signal(SIGKILL);
            run.ExitCode = p.Wait();
        }
        run.Log = Read(Data.File(name + ".log"));
        return run;
    }
};

// Typing the invitation code on the sign-in sheet, as the person does once.
std::string SignIn(const std::string& code) {
    return "tap \"Logg inn med invitasjonskode\"\n"
           "tap \"XXXX-XXXX-XXXX-…\"\n"
           "type \"" +
           code +
           "\"\n"
           "tap \"Logg inn\"\n"
           "expect \"Storgata 1\"\n";
}

// From the drawing to the model standing on the site, by two corners of the first house of the row: the
// fingers pull the far end of the row near before each corner is tapped, and the phone's corner is held at
// the real one.
const std::string PlaceByTwoCorners = R"(expect "Åpne i AR"
sleep 2
tap "Åpne i AR"
tap "Sett 2 punkter"
expect "Velg første ankerpunkt"
pinch-drawing model -5 0 4 4
pinch-drawing model -5 0 4 4
pinch-drawing model -5 0 4 4
tap-drawing model 0 0 0
pinch-drawing model 0 0 0 2
tap-drawing model 0 0 0 -6 -6
expect "Snappet til et hjørne"
stand model 0.81 0 -0.62
look model -2 0 -0.2
hold-phone model 0 0 0
sleep 1
until tracking
tap "Sett ankerpunkt"
expect "Velg andre ankerpunkt"
stand-up
walk model -10.81 0 -0.62 6
walk model -10.81 0 8.62 6
look model -8 0 8.2
hold-phone model -10 0 8
sleep 1
until tracking
pinch-drawing model -5 0 4 4
pinch-drawing model -5 0 4 4
pinch-drawing model -5 0 4 4
tap-drawing model 0 0 0
pinch-drawing model 0 0 0 0.25
pinch-drawing model 0 0 0 0.25
pinch-drawing model -10 0 8 1
tap-drawing model -10 0 8 6 -6
expect "Snappet til et hjørne"
tap "Sett ankerpunkt"
stand-up
walk model -15 0 13 6
look model -5 1.5 4
until tracking
expect "Modellen er festet"
)";

// Standing before the south wall that version 2 moves (Vegg_14, 5000 × 2500), and before the east wall
// (Vegg_16, 7496 × 2500) low, under its windows.
const std::string AtTheSouthWall = R"(walk model -10.81 0 -0.62 6
walk model -7.8 0 -3 6
look model -7.8 1.25 0
expect "5000 × 2500"
)";
const std::string AtTheEastWall = R"(walk model 3 0 -0.62 6
walk model 3 0 5.5 6
look model -0.1 0.4 5.5
expect "7496 × 2500"
)";

// The service's database: SQLite in its data folder, or a PostgreSQL cluster of the test's own.
enum class Store { Sqlite, Postgres };

class TwoDevicesLargeModelEndToEnd : public ::testing::TestWithParam<Store> {};

TEST_P(TwoDevicesLargeModelEndToEnd,
       AVerdictOnTheLargeRowReachesTheLeaderAndWaitsOnceVersionTwoMovedItsWall) {
    ASSERT_TRUE(fs::exists(Large + "/model.glb")) << "the large model is made by the large_model target";
    std::unique_ptr<testing::PostgresCluster> cluster;
    if (GetParam() == Store::Postgres) {
        cluster = std::make_unique<testing::PostgresCluster>();
        TOMMERLY_NEED_POSTGRES(*cluster);
    }
    testing::TempDir serviceData;
    testing::SyncService service(TOMMERLY_SYNC_PROGRAM, serviceData.Path(), cluster ? cluster->Url() : "");
    service.Demo = false;
    auto admin = [&](std::vector<std::string> args) {
        std::string out;
        EXPECT_EQ(service.Admin(args, out), 0) << args[0] << " " << args[1] << ": " << out;
        return out;
    };
    // The firm from nothing, by the admin commands: its leader, a worker the leader invites, the project,
    // and the large row as its first version.
    admin({"firm", "add", "--id", "912345678", "--name", "Lia Tre AS"});
    const std::string leaderOut =
        admin({"account", "invite", "--firm", "912345678", "--name", "Line Leder", "--role", "leader"});
    const std::string leader = Field(leaderOut, "konto");
    const std::string workerOut = admin({"--as", leader, "account", "invite", "--firm", "912345678", "--name",
                                         "Per Arbeider", "--role", "worker"});
    ASSERT_FALSE(Field(leaderOut, "kode").empty() || Field(workerOut, "kode").empty())
        << leaderOut << workerOut;
    admin({"project", "add", "--firm", "912345678", "--id", "hus-1", "--name", "Storgata 1", "--leader",
           leader});
    admin({"--as", leader, "project", "member", "add", "--project", "hus-1", "--account",
           Field(workerOut, "konto")});
    admin({"--as", leader, "project", "import", "--project", "hus-1", "--version", "1", "--package", Large});
    admin({"--as", leader, "project", "publish", "--project", "hus-1", "--reviewed"});
    std::string error;
    ASSERT_TRUE(service.Start(error)) << error;

    // The worker signs in, downloads the row, places it and approves the two walls; both are sent.
    Phone worker;
    const PhoneRun first = worker.Start(service.Url(),
                                        "until tracking\n" + SignIn(Field(workerOut, "kode")) +
                                            "tap \"Storgata 1\"\n" + PlaceByTwoCorners + AtTheSouthWall +
                                            "tap path Card/Measured\ntype \"5000,5\"\ntap Godkjent\n"
                                            "expect \"Godkjent lagret\"\n" +
                                            AtTheEastWall +
                                            "tap path Card/Measured\ntype \"7497\"\ntap Godkjent\n"
                                            "expect \"Godkjent lagret\"\n"
                                            "expect \"Alt er sendt\"\nlog both approvals are sent\nquit\n",
                                        false);
    ASSERT_EQ(first.ExitCode, 0) << first.Log << service.ErrorLog();
    EXPECT_TRUE(first.Says("[Tommerly] åpner hus-1 med modellversjon 1")) << first.Log;
    EXPECT_TRUE(first.Says("[script] both approvals are sent")) << first.Log;
    // The code went in the request's body only: the device keeps the token, and no line of the run names
    // either.
    const json account = json::parse(worker.Data.Read("vezaraz/konto.json"));
    EXPECT_FALSE(first.Says(account["token"].get<std::string>()));
    EXPECT_FALSE(first.Says(Field(workerOut, "kode")));

    // The leader's phone, signed in on its own, pulls them into the project's log.
    Phone leaderPhone;
    const PhoneRun pulled = leaderPhone.Start(service.Url(),
                                              "until tracking\n" + SignIn(Field(leaderOut, "kode")) +
                                                  "tap \"Storgata 1\"\nexpect \"Åpne i AR\"\nsleep 3\nquit\n",
                                              false);
    ASSERT_EQ(pulled.ExitCode, 0) << pulled.Log;
    EXPECT_TRUE(pulled.Says("sync: pulled 2 observations into hus-1 (Per Arbeider: Godkjent on element"))
        << pulled.Log;

    // Version 2 moves the south wall of the first house 20 mm east, its node with it (a file unit is
    // 100 mm); the import prints its migration table.
    json elements = json::parse(Read(Large + "/elements.json"));
    int32_t moved = 0;
    for (json& e : elements)
        if (e["node"] == "Hus_01_Vegg_14_Yttervegg") {
            moved = e["id"];
            for (const char* key : {"centre_mm", "min_mm", "max_mm"})
                e[key][0] = e[key][0].get<double>() + 20;
        }
    ASSERT_NE(moved, 0);
    testing::TempDir v2;
    v2.Write("elements.json", elements.dump());
    v2.Write("tilvalg.json", Read(Large + "/tilvalg.json"));
    v2.Write("model.glb", testing::WithGlbJson(Read(Large + "/model.glb"), [](json& doc) {
                 for (json& n : doc["nodes"])
                     if (n["name"] == "Hus_01_Vegg_14_Yttervegg")
                         n["translation"][0] = n["translation"][0].get<double>() + 0.2;
             }));
    const std::string table = admin({"--as", leader, "project", "import", "--project", "hus-1", "--version",
                                     "2", "--package", v2.Path()});
    // Both approvals are in its table: the moved wall's to be checked again, the other's kept.
    EXPECT_NE(table.find("Migreringstabell (2 rader):"), std::string::npos) << table;
    EXPECT_NE(table.find("Flyttet 20 mm — må kontrolleres på nytt."), std::string::npos) << table;

    // The leader reads the table on the draft sheet (drawn, kept as a picture: into TOMMERLY_SHOTS when that
    // names a folder) and publishes from it.
    const char* keep = std::getenv("TOMMERLY_SHOTS");
    const std::string shots = keep && *keep ? std::string(keep) : leaderPhone.Data.File("bilder");
    fs::create_directories(shots);
    const PhoneRun published = leaderPhone.Start(service.Url(),
                                                 "until tracking\ntap \"Storgata 1\"\nexpect \"Åpne i AR\"\n"
                                                 "tap Modell\nexpect \"Kladd: versjon 2\"\n"
                                                 "expect \"1 beholdt, 1 til ny kontroll.\"\n"
                                                 "expect \"Migreringstabellen: 2 rader\"\n"
                                                 "expect \"Utfall: til ny kontroll\"\n"
                                                 "expect \"Flyttet 20 mm — må kontrolleres på nytt.\"\n"
                                                 "expect \"Utfall: beholdt\"\n"
                                                 "shot draft-sheet\n"
                                                 "tap \"Jeg har gått gjennom tabellen – publiser 2\"\n"
                                                 "expect \"Versjon 2 er publisert.\"\nquit\n",
                                                 true, shots);
    ASSERT_EQ(published.ExitCode, 0) << published.Log;
    EXPECT_TRUE(fs::exists(shots + "/draft-sheet.png"));
    EXPECT_TRUE(published.Says("hus-1 2 published")) << published.Log;

    // The worker's phone offers version 2; taken, it opens on 2 with the moved wall's approval waiting for a
    // new check and the other's still counting.
    const PhoneRun second = worker.Start(
        service.Url(),
        "until tracking\ntap \"Storgata 1\"\n"
        "expect \"Ny modellversjon 2 er publisert. Du har 1 på enheten\"\n"
        "tap \"Last ned 2\"\n" +
            PlaceByTwoCorners + AtTheSouthWall + "expect \"Flyttet 20 mm — må kontrolleres på nytt.\"\n" +
            AtTheEastWall + "expect-not \"må kontrolleres på nytt\"\nlog version 2 checked\nquit\n",
        false);
    ASSERT_EQ(second.ExitCode, 0) << second.Log;
    EXPECT_TRUE(second.Says("[Tommerly] åpner hus-1 med modellversjon 2")) << second.Log;
    EXPECT_TRUE(
        second.Says("[Tommerly] model version 2: of 2 verdicts recorded on earlier versions 1 still "
                    "count, 1 wait for a new check"))
        << second.Log;
    EXPECT_TRUE(second.Says("[script] version 2 checked")) << second.Log;
}

INSTANTIATE_TEST_SUITE_P(Stores, TwoDevicesLargeModelEndToEnd,
                         ::testing::Values(Store::Sqlite, Store::Postgres), [](const auto& info) {
                             return info.param == Store::Sqlite ? "Sqlite" : "Postgres";
                         });

}  // namespace
}  // namespace tommerly::app
