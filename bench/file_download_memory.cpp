// The sync service's memory while several devices download the large model at once. The service is the
// real program (tommerly-sync serve) as a process of its own, over a database the admin commands filled
// as a firm fills one: a leader, a project, the large generated model imported and published. Clients
// download model.glb together, each on a connection of its own, each checking the size and SHA-256 the
// project list promised. The figure is the service's peak resident memory (VmHWM) over the run, less its
// peak before the downloads; the reference in the same run is the model's size times the clients, what
// holding the whole file once per request comes to. TOMMERLY_SYNC_SERVICE names another build of the
// service program (an older one, say), which then runs too, on a database of its own.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <nettle/sha2.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/postgres_cluster.h"
#include "support/sync_service.h"
#include "support/temp_dir.h"

using namespace tommerly;
namespace fs = std::filesystem;

namespace {

const std::string Large = std::string(TOMMERLY_GENERATED_DIR) + "/large";

// A figure of /proc/<pid>/status in kB ("VmHWM", "VmRSS"); 0 when it cannot be read.
long StatusKb(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with(field + ":")) return std::atol(line.c_str() + field.size() + 1);
    return 0;
}

std::string After(const std::string& out, const std::string& key) {
    const size_t at = out.find(key + " ");
    if (at == std::string::npos) return {};
    const size_t end = out.find('\n', at);
    return out.substr(at + key.size() + 1,
                      end == std::string::npos ? std::string::npos : end - at - key.size() - 1);
}

std::string Hex(const uint8_t* d, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[d[i] >> 4];
        s += digits[d[i] & 15];
    }
    return s;
}

void Download(benchmark::State& state, const std::string& program, bool postgres) {
    const int clients = static_cast<int>(state.range(0));
    std::unique_ptr<testing::PostgresCluster> cluster;
    if (postgres) {
        cluster = std::make_unique<testing::PostgresCluster>();
        if (!cluster->Error().empty())
            return state.SkipWithError(("no PostgreSQL: " + cluster->Error()).c_str());
    }
    testing::TempDir data;
    testing::SyncService service(program, data.Path(), cluster ? cluster->Url() : "");
    service.Demo = false;
    std::string error;
    if (!service.Start(error)) return state.SkipWithError(error.c_str());
    std::string out;
    const auto admin = [&](const std::vector<std::string>& args) {
        out.clear();
        return service.Admin(args, out) == 0;
    };
    const fs::path package = fs::path(data.Path()) / "paket";
    fs::create_directories(package);
    fs::create_symlink(Large + "/model.glb", package / "model.glb");
    fs::create_symlink(Large + "/elements.json", package / "elements.json");
    if (!admin({"firm", "add", "--id", "912345678", "--name", "Lia Tre AS"}) ||
        !admin({"account", "invite", "--firm", "912345678", "--name", "Line Leder", "--role", "leader"}))
        return state.SkipWithError(out.c_str());
    const std::string leader = After(out, "konto");
    if (!admin({"project", "add", "--firm", "912345678", "--id", "hus-1", "--name", "Storgata 1", "--leader",
                leader}) ||
        !admin({"--as", leader, "project", "import", "--project", "hus-1", "--version", "v1", "--package",
                package.string()}) ||
        !admin({"--as", leader, "project", "publish", "--project", "hus-1", "--reviewed"}))
        return state.SkipWithError(out.c_str());
    const std::string token = service.Token(leader);
    httplib::Client list("127.0.0.1", service.Port());
    const auto projects = list.Get("/v1/me/projects", {{"Authorization", "Bearer " + token}});
    if (!projects || projects->status != 200) return state.SkipWithError("the project list did not come");
    size_t size = 0;
    std::string sha;
    const nlohmann::json listed = nlohmann::json::parse(projects->body, nullptr, false);
    if (!listed.is_object() || !listed["projects"].is_array() || listed["projects"].empty())
        return state.SkipWithError("the project list holds no project");
    for (const auto& f : listed["projects"][0]["published"]["files"])
        if (f["name"] == "model.glb") {
            size = f["size"].get<size_t>();
            sha = f["sha256"].get<std::string>();
        }

    const long before = StatusKb(service.Pid(), "VmHWM");
    int whole = 0;
    for (auto _ : state) {
        std::vector<std::thread> threads;
        std::vector<int> good(clients, 0);
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", service.Port());
                client.set_read_timeout(300, 0);
                sha256_ctx ctx;
                sha256_init(&ctx);
                size_t got = 0;
                const auto r =
                    client.Get("/v1/projects/hus-1/versions/v1/files/model.glb",
                               {{"Authorization", "Bearer " + token}}, [&](const char* d, size_t n) {
                                   sha256_update(&ctx, n, reinterpret_cast<const uint8_t*>(d));
                                   got += n;
                                   return true;
                               });
                uint8_t digest[SHA256_DIGEST_SIZE];
                sha256_digest(&ctx, SHA256_DIGEST_SIZE, digest);
                good[c] = r && r->status == 200 && got == size && Hex(digest, sizeof digest) == sha &&
                          r->get_header_value("Content-Length") == std::to_string(size);
            });
        for (auto& t : threads)
            t.join();
        for (int g : good)
            whole += g;
    }
    const long peak = StatusKb(service.Pid(), "VmHWM");
    if (whole != clients * static_cast<int>(state.iterations()))
        return state.SkipWithError("a download did not come whole with its size and SHA-256");
    const double reference = static_cast<double>(size) * clients / 1024.0;
    state.counters["peak_growth_MB"] = static_cast<double>(peak - before) / 1024.0;
    state.counters["before_MB"] = static_cast<double>(before) / 1024.0;
    state.counters["file_MB"] = static_cast<double>(size) / 1024.0 / 1024.0;
    state.counters["growth_per_whole_file_per_client"] = static_cast<double>(peak - before) / reference;
}

void Register(const std::string& name, const std::string& program) {
    for (const bool postgres : {false, true})
        benchmark::RegisterBenchmark(
            (name + (postgres ? "/postgresql" : "/sqlite")).c_str(),
            [program, postgres](benchmark::State& s) { Download(s, program, postgres); })
            ->Arg(4)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Register("FileDownload/service", TOMMERLY_SYNC_PROGRAM);
    if (const char* other = std::getenv("TOMMERLY_SYNC_SERVICE")) Register("FileDownload/other", other);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
