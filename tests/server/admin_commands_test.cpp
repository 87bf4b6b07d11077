#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/org/invite_code.h"
#include "server/access/device_token.h"
#include "server/support/service_under_test.h"
#include "support/glb_edit.h"
#include "support/postgres_cluster.h"
#include "support/sync_service.h"
#include "support/temp_dir.h"

namespace tommerly::testing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const std::string Large = std::string(TOMMERLY_GENERATED_DIR) + "/large";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text after "<key> " on its own line of a command's output.
std::string After(const std::string& out, const std::string& key) {
    const size_t at = out.find("\n" + key + " ");
    if (at == std::string::npos) return "";
    const size_t from = at + key.size() + 2;
    return out.substr(from, out.find('\n', from) - from);
}

struct Http {
    explicit Http(int port) : Client("127.0.0.1", port) { Client.set_read_timeout(60, 0); }
    httplib::Client Client;
    std::pair<int, std::string> Get(const std::string& path, const std::string& token) {
        auto r = Client.Get(path, {{"Authorization", "Bearer " + token}});
        return r ? std::make_pair(r->status, r->body) : std::make_pair(0, std::string());
    }
    std::pair<int, std::string> Post(const std::string& path, const std::string& body,
                                     const std::string& token = "") {
        httplib::Headers h;
        if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
        auto r = Client.Post(path, h, body, "application/json");
        return r ? std::make_pair(r->status, r->body) : std::make_pair(0, std::string());
    }
};

// A package folder beside the large model: its model file linked, its element list given.
std::string PackageWith(const TempDir& dir, const std::string& name, const std::string& elements,
                        const std::string& model = Large + "/model.glb") {
    const fs::path folder = fs::path(dir.Path()) / name;
    fs::create_directories(folder);
    fs::create_symlink(model, folder / "model.glb");
    std::ofstream(folder / "elements.json", std::ios::binary) << elements;
    return folder.string();
}

// A firm set up from an empty database by the commands alone, its leader and worker signed in by their
// invitation codes; the large model imported, published and downloaded whole; a verdict by the worker
// reaching the leader; then a second version with one element moved, whose migration table carries that
// verdict, published and offered to the worker while the first stays downloadable. Every command the rules
// refuse fails with their sentence and stores nothing.
class AdminCommands : public ::testing::TestWithParam<Engine> {};

TEST_P(AdminCommands, AFirmFromNothingToASecondPublishedVersion) {
    ASSERT_TRUE(fs::exists(Large + "/model.glb")) << "the large model is made by the large_model target";
    TempDir data;
    std::unique_ptr<PostgresCluster> cluster;
    if (GetParam() == Engine::Postgres) {
        cluster = std::make_unique<PostgresCluster>();
        TOMMERLY_NEED_POSTGRES(*cluster);
    }
    SyncService service(TOMMERLY_SYNC_PROGRAM, data.Path(), cluster ? cluster->Url() : "");
    service.Demo = false;
    std::string error;
    ASSERT_TRUE(service.Start(error)) << error;
    const auto run = [&](const std::vector<std::string>& args, int status) {
        std::string out;
        EXPECT_EQ(service.Admin(args, out), status) << out;
        return "\n" + out;
    };
    const auto refused = [&](const std::vector<std::string>& args, const std::string& sentence) {
        const std::string out = run(args, 1);
        EXPECT_NE(out.find(sentence), std::string::npos) << out;
    };

    run({"firm", "add", "--id", "912345678", "--name", "Lia Tre AS"}, 0);
    refused({"firm", "add", "--id", "912345678", "--name", "Lia Tre AS"},
            "Firmaet 912345678 finnes allerede.");
    const std::string leaderOut =
        run({"account", "invite", "--firm", "912345678", "--name", "Line Leder", "--role", "leader"}, 0);
    const std::string leader = After(leaderOut, "konto");
    const std::string leaderCode = After(leaderOut, "kode");
    refused({"--as", leader, "account", "invite", "--firm", "912345678", "--name", "Leo", "--role", "leader"},
            "Bare firmaet kan invitere prosjektledere.");
    const std::string workerOut = run({"--as", leader, "account", "invite", "--firm", "912345678", "--name",
                                       "Per Arbeider", "--role", "worker"},
                                      0);
    const std::string worker = After(workerOut, "konto");
    const std::string workerCode = After(workerOut, "kode");
    ASSERT_FALSE(leader.empty() || worker.empty() || leaderCode.empty() || workerCode.empty()) << workerOut;
    // The code is in no file of the data folder, only its hash.
    for (const char* file : {"sync.sqlite", "sync.sqlite-wal"}) {
        if (cluster) break;
        EXPECT_EQ(data.Read(file).find(core::InviteCode::Normalise(workerCode)), std::string::npos) << file;
    }
    refused({"--as", worker, "account", "invite", "--firm", "912345678", "--name", "Ola", "--role", "worker"},
            "Bare firmaet eller en prosjektleder kan invitere arbeidere.");

    refused({"project", "add", "--firm", "912345678", "--id", "hus-1", "--name", "Storgata 1", "--leader",
             worker},
            "Lederen må være en prosjektleder i firmaet.");
    refused({"--as", worker, "project", "add", "--firm", "912345678", "--id", "hus-1", "--name", "Storgata 1",
             "--leader", leader},
            "Bare prosjektleder eller firmaet kan opprette prosjekter.");
    run({"project", "add", "--firm", "912345678", "--id", "hus-1", "--name", "Storgata 1", "--address",
         "Storgata 1, 0155 Oslo", "--leader", leader},
        0);
    refused({"--as", worker, "project", "member", "add", "--project", "hus-1", "--account", worker},
            "Bare prosjektleder eller firmaet kan sette folk på prosjektet.");
    run({"--as", leader, "project", "member", "add", "--project", "hus-1", "--account", worker}, 0);
    refused({"--as", leader, "project", "member", "add", "--project", "hus-1", "--account", worker},
            "Per Arbeider er allerede på prosjektet.");
    refused({"--as", leader, "project", "member", "add", "--project", "hus-1", "--account", leader, "--bas"},
            "Bas er en av arbeiderne på laget.");
    EXPECT_NE(
        run({"--as", leader, "project", "member", "add", "--project", "hus-1", "--account", worker, "--bas"},
            0)
            .find("Per Arbeider er bas på Storgata 1."),
        std::string::npos);

    // The large model: refused for the worker and with a broken element list, then taken as a draft.
    const std::string largeElements = ReadFile(Large + "/elements.json");
    json elements = json::parse(largeElements);
    ASSERT_GT(elements.size(), 1000u);
    json shortList = elements;
    shortList.erase(shortList.size() - 1);
    const std::string missing = elements.back()["node"];
    refused(
        {"--as", worker, "project", "import", "--project", "hus-1", "--version", "v1", "--package", Large},
        "Bare prosjektleder eller firmaet kan importere en ny modell.");
    refused({"--as", leader, "project", "import", "--project", "hus-1", "--version", "v1", "--package",
             PackageWith(data, "short", shortList.dump())},
            "Objektet «" + missing + "» i modellen har ikke noe element i elementlisten.");
    const std::string imported = run(
        {"--as", leader, "project", "import", "--project", "hus-1", "--version", "v1", "--package", Large},
        0);
    EXPECT_NE(imported.find("Versjon v1 er importert som utkast."), std::string::npos) << imported;
    refused(
        {"--as", leader, "project", "import", "--project", "hus-1", "--version", "v1b", "--package", Large},
        "Versjon v1 venter allerede på publisering.");
    EXPECT_NE(run({"--as", leader, "project", "publish", "--project", "hus-1"}, 0)
                  .find("Migreringsrapporten må leses før versjonen publiseres"),
              std::string::npos);
    EXPECT_NE(run({"--as", leader, "project", "publish", "--project", "hus-1", "--reviewed"}, 0)
                  .find("Versjon v1 er publisert."),
              std::string::npos);

    // Both sign in once with their codes, as typed on a phone.
    Http http(service.Port());
    const auto signIn = [&](const std::string& code) {
        std::string typed = code;
        for (char& c : typed)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto [status, body] = http.Post("/v1/signin", json{{"code", typed}}.dump());
        EXPECT_EQ(status, 200) << body;
        return json::parse(body, nullptr, false);
    };
    const json leaderIn = signIn(leaderCode);
    const json workerIn = signIn(workerCode);
    EXPECT_EQ(leaderIn["role"], "leader");
    EXPECT_EQ(workerIn["role"], "worker");
    EXPECT_EQ(workerIn["firmName"], "Lia Tre AS");
    const std::string leaderToken = leaderIn["token"], workerToken = workerIn["token"];
    EXPECT_EQ(http.Post("/v1/signin", json{{"code", workerCode}}.dump()).first, 410);

    // The worker's project list offers v1; the files it names come whole, byte for byte.
    const auto projectOf = [&](const std::string& token) {
        const auto [status, body] = http.Get("/v1/me/projects", token);
        EXPECT_EQ(status, 200) << body;
        const json list = json::parse(body)["projects"];
        EXPECT_EQ(list.size(), 1u) << body;
        return list.empty() ? json() : list[0];
    };
    json mine = projectOf(workerToken);
    EXPECT_EQ(mine["published"]["version"], "v1");
    EXPECT_EQ(mine["leader"], false);
    EXPECT_TRUE(mine["draft"].is_null());
    ASSERT_EQ(mine["published"]["files"].size(), 3u) << mine.dump();
    for (const json& f : mine["published"]["files"]) {
        const auto [status, bytes] =
            http.Get("/v1/projects/hus-1/versions/v1/files/" + f["name"].get<std::string>(), workerToken);
        ASSERT_EQ(status, 200) << f.dump();
        EXPECT_EQ(bytes.size(), f["size"].get<size_t>()) << f.dump();
        EXPECT_EQ(server::DeviceToken::Hash(bytes), f["sha256"]) << f.dump();
        EXPECT_EQ(bytes, ReadFile(Large + "/" + f["name"].get<std::string>())) << f.dump();
    }

    // The worker approves one element against v1; the leader's pull brings it.
    const json& moved = elements[0];
    const int movedId = moved["id"];
    const auto sent = http.Post("/v1/projects/hus-1/observations",
                                EntryLine({.Id = NewId(),
                                           .Who = "Per Arbeider",
                                           .ElementId = movedId,
                                           .Verdict = "Godkjent",
                                           .ProjectId = "hus-1",
                                           .ModelVersion = "v1"}) +
                                    "\n",
                                workerToken);
    ASSERT_EQ(sent.first, 200) << sent.second;
    EXPECT_EQ(json::parse(sent.second)["results"][0]["merge"], "Accepted") << sent.second;
    const auto pulled = http.Get("/v1/projects/hus-1/observations", leaderToken);
    ASSERT_EQ(pulled.first, 200);
    ASSERT_EQ(json::parse(pulled.second)["observations"].size(), 1u) << pulled.second;

    // v2 moves that element 20 mm: its approval waits for a new check, as the table says.
    // The model's node moves with it, so the app still binds the two.
    for (const char* key : {"centre_mm", "min_mm", "max_mm"})
        elements[0][key][0] = elements[0][key][0].get<double>() + 20;
    const std::string movedNode = elements[0]["node"];
    data.Write("v2.glb", WithGlbJson(ReadFile(Large + "/model.glb"), [&](json& doc) {
                   for (json& n : doc["nodes"])
                       if (n["name"] == movedNode) {
                           if (!n.contains("translation")) n["translation"] = {0, 0, 0};
                           n["translation"][0] = n["translation"][0].get<double>() + 0.2;
                       }
               }));
    const std::string v2 = PackageWith(data, "v2", elements.dump(), data.File("v2.glb"));
    const std::string table = run(
        {"--as", leader, "project", "import", "--project", "hus-1", "--version", "v2", "--package", v2}, 0);
    EXPECT_NE(table.find("Migreringstabell (1 rader):"), std::string::npos) << table;
    EXPECT_NE(table.find("\n  " + std::to_string(movedId) + "\t"), std::string::npos) << table;
    EXPECT_NE(table.find("Avventer\t20.0 mm\tFlyttet 20 mm — må kontrolleres på nytt."), std::string::npos)
        << table;
    const auto [draftStatus, draftBody] = http.Get("/v1/projects/hus-1/draft", leaderToken);
    ASSERT_EQ(draftStatus, 200) << draftBody;
    const json draft = json::parse(draftBody);
    EXPECT_EQ(draft["version"], "v2");
    EXPECT_EQ(draft["datum"]["ok"], true) << draftBody;
    ASSERT_EQ(draft["migration"].size(), 1u) << draftBody;
    EXPECT_EQ(draft["migration"][0]["elementId"], movedId);
    EXPECT_EQ(draft["migration"][0]["was"], "Godkjent");
    EXPECT_EQ(draft["migration"][0]["carry"], "Avventer") << draftBody;
    EXPECT_EQ(draft["migration"][0]["reasonNo"], "Flyttet 20 mm — må kontrolleres på nytt.");
    EXPECT_NEAR(draft["migration"][0]["movedMm"].get<double>(), 20, 0.01);
    EXPECT_EQ(projectOf(leaderToken)["draft"]["version"], "v2");
    EXPECT_TRUE(projectOf(workerToken)["draft"].is_null());
    EXPECT_EQ(http.Get("/v1/projects/hus-1/versions/v2/files/elements.json", workerToken).first, 404);

    // Published over HTTP by the leader, after reading the table.
    EXPECT_EQ(http.Post("/v1/projects/hus-1/draft/publish", R"({"reviewed":false})", leaderToken).first, 409);
    EXPECT_EQ(http.Post("/v1/projects/hus-1/draft/publish", R"({"reviewed":true})", workerToken).first, 403);
    const auto published = http.Post("/v1/projects/hus-1/draft/publish", R"({"reviewed":true})", leaderToken);
    ASSERT_EQ(published.first, 200) << published.second;
    EXPECT_EQ(json::parse(published.second)["version"], "v2");
    mine = projectOf(workerToken);
    EXPECT_EQ(mine["published"]["version"], "v2");
    const auto v2Elements = http.Get("/v1/projects/hus-1/versions/v2/files/elements.json", workerToken);
    EXPECT_EQ(v2Elements.second, elements.dump());
    EXPECT_EQ(http.Get("/v1/projects/hus-1/versions/v1/files/elements.json", workerToken).second,
              largeElements);

    // The service kept the table it published v2 by, and hands it to the project's members as it hands
    // them the version's files; v1, the first, came from nothing.
    const auto kept = http.Get("/v1/projects/hus-1/versions/v2/migration", workerToken);
    ASSERT_EQ(kept.first, 200) << kept.second;
    const json carried = json::parse(kept.second);
    EXPECT_EQ(carried["version"], "v2");
    EXPECT_EQ(carried["from"], "v1") << kept.second;
    ASSERT_EQ(carried["rows"].size(), 1u) << kept.second;
    EXPECT_EQ(carried["rows"][0]["elementId"], movedId);
    EXPECT_EQ(carried["rows"][0]["was"], "Godkjent");
    EXPECT_EQ(carried["rows"][0]["carry"], "Avventer");
    EXPECT_EQ(carried["rows"][0]["reasonNo"], "Flyttet 20 mm — må kontrolleres på nytt.");
    EXPECT_EQ(carried["rows"][0]["movedMm"], draft["migration"][0]["movedMm"]);
    EXPECT_EQ(carried["rows"][0]["decidedBy"], "regel");
    const auto first = http.Get("/v1/projects/hus-1/versions/v1/migration", leaderToken);
    ASSERT_EQ(first.first, 200) << first.second;
    EXPECT_TRUE(json::parse(first.second)["from"].is_null()) << first.second;
    EXPECT_TRUE(json::parse(first.second)["rows"].empty()) << first.second;
    // Another firm's leader is refused; so is a version never published, and a request without a token.
    run({"firm", "add", "--id", "998877665", "--name", "Annen Bygg AS"}, 0);
    const std::string otherOut =
        run({"account", "invite", "--firm", "998877665", "--name", "Ola Annen", "--role", "leader"}, 0);
    const std::string otherToken = signIn(After(otherOut, "kode"))["token"];
    const auto foreign = http.Get("/v1/projects/hus-1/versions/v2/migration", otherToken);
    EXPECT_EQ(foreign.first, 403) << foreign.second;
    EXPECT_EQ(json::parse(foreign.second)["error"], "Du har ikke tilgang til dette prosjektet.");
    EXPECT_EQ(http.Get("/v1/projects/hus-1/versions/v3/migration", workerToken).first, 404);
    EXPECT_EQ(http.Get("/v1/projects/hus-1/versions/v2/migration", "").first, 401);

    // A show house of the project, and a guest link to it that opens once.
    refused({"--as", worker, "showhouse", "add", "--firm", "912345678", "--project", "hus-1", "--id", "vis-1",
             "--name", "Storgata 1"},
            "Bare prosjektleder eller firmaet kan legge til visningshus.");
    run({"--as", leader, "showhouse", "add", "--firm", "912345678", "--project", "hus-1", "--id", "vis-1",
         "--name", "Storgata 1"},
        0);
    EXPECT_EQ(http.Post("/v1/showhouses/vis-1/guest-invites", "", workerToken).first, 403);
    const auto link = http.Post("/v1/showhouses/vis-1/guest-invites", "", leaderToken);
    ASSERT_EQ(link.first, 200) << link.second;
    const std::string guestCode = json::parse(link.second)["code"];
    const auto visit = http.Post("/v1/guest/redeem", json{{"code", guestCode}}.dump());
    ASSERT_EQ(visit.first, 200) << visit.second;
    EXPECT_EQ(json::parse(visit.second)["projectId"], "hus-1");
    EXPECT_EQ(json::parse(visit.second)["version"], "v2");
    const std::string guestToken = json::parse(visit.second)["token"];
    EXPECT_EQ(http.Get("/v1/projects/hus-1/versions/v2/files/elements.json", guestToken).second,
              elements.dump());
    EXPECT_EQ(http.Get("/v1/me/projects", guestToken).first, 401);
    EXPECT_EQ(http.Post("/v1/guest/redeem", json{{"code", guestCode}}.dump()).first, 410);
}

INSTANTIATE_TEST_SUITE_P(Engines, AdminCommands, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return std::string(EngineName(info.param)); });

}  // namespace
}  // namespace tommerly::testing
