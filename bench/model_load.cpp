// The load sequence on the large generated model: the whole sequence to "klar" against tinygltf's bare parse
// of the same bytes, the binding per mesh, one picker frame against the model's colliders, and the load's
// heap peak.
#include <benchmark/benchmark.h>
#include <tiny_gltf.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "app/model/element_bundle.h"
#include "app/model/element_picker.h"
#include "app/shell/app_root.h"
#include "app/shell/scene_bootstrap.h"
#include "bench/support/alloc_counter.h"
#include "engine/physics/physics.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

using namespace tommerly;
using Clock = std::chrono::steady_clock;

namespace {

const std::string LargeDir = std::string(TOMMERLY_GENERATED_DIR) + "/large";

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Resident set figures from /proc, in bytes: now, and the high-water mark since the last reset. Mapped file
// pages count here; the heap counters miss them.
size_t ProcStatusBytes(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return static_cast<size_t>(std::stoull(line.substr(std::strlen(key)))) * 1024;
    return 0;
}
void ResetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// One booted app with the large model loaded to "klar"; stage times in seconds.
struct LoadedApp {
    engine::Platform platform;
    std::unique_ptr<engine::World> world;
    app::AppRoot* root = nullptr;
    std::map<std::string, double> stageSeconds;
    double total = 0;
    bool ready = false;

    LoadedApp() {
        platform.Log.SetPrinting(false);
        platform.PackageFolder = LargeDir;
        world = std::make_unique<engine::World>(platform);
    }
    void Load() {
        const auto start = Clock::now();
        app::SceneBootstrap::Boot(*world);
        root = world->FindComponent<app::AppRoot>(true);
        std::string stage = "starter";
        auto stageStart = start;
        auto s1 = root->Progress.Subscribe([&](const std::string& s) {
            const auto now = Clock::now();
            stageSeconds[stage] += Seconds(stageStart, now);
            stage = s;
            stageStart = now;
        });
        bool failed = false;
        auto s2 = root->Ready.Subscribe([&] { ready = true; });
        auto s3 = root->Failed.Subscribe([&](const std::string&) { failed = true; });
        while (!ready && !failed) {
            world->Step(1.0f / 60.0f);
            // A frame on the phone lasts about this long; the routine waits for the background work
            // meanwhile.
            if (!ready && !failed) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        total = Seconds(start, Clock::now());
    }
};

bool HaveLargeModel(benchmark::State& state) {
    if (std::filesystem::exists(LargeDir + "/model.glb") &&
        std::filesystem::exists(LargeDir + "/elements.json"))
        return true;
    state.SkipWithError(("no large model in " + LargeDir + " (build the large_model target)").c_str());
    return false;
}

void BM_LoadToReadyVsTinyGltf(benchmark::State& state) {
    if (!HaveLargeModel(state)) return;
    const auto bytes = ReadAll(LargeDir + "/model.glb");
    double loadSum = 0, parseSum = 0, workerSum = 0;
    size_t peakOverFile = 0, residentPeak = 0;
    std::map<std::string, double> stages;
    for (auto _ : state) {
        bench::AllocCounter::ResetPeak();
        const size_t before = bench::AllocCounter::LiveBytes();
        ResetPeakResident();
        const size_t residentBefore = ProcStatusBytes("VmRSS:");
        LoadedApp app;
        app.Load();
        if (!app.ready) {
            state.SkipWithError("the large model did not load");
            return;
        }
        peakOverFile = std::max(peakOverFile, bench::AllocCounter::PeakBytes() - before);
        residentPeak = std::max(residentPeak, ProcStatusBytes("VmHWM:") - residentBefore);
        for (const auto& [k, v] : app.stageSeconds)
            stages[k] += v;

        const auto t0 = Clock::now();
        tinygltf::Model model;
        tinygltf::TinyGLTF loader;
        std::string err, warn;
        const bool ok = loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(),
                                                    static_cast<unsigned int>(bytes.size()));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(ok);
        // The same parse on a fresh worker thread, as the app runs it: a new thread starts on a cold heap.
        const auto t2 = Clock::now();
        std::async(std::launch::async, [&] {
            tinygltf::Model m;
            tinygltf::TinyGLTF l;
            std::string e, w;
            return l.LoadBinaryFromMemory(&m, &e, &w, bytes.data(), static_cast<unsigned int>(bytes.size()));
        }).get();
        const auto t3 = Clock::now();
        loadSum += app.total;
        parseSum += Seconds(t0, t1);
        workerSum += Seconds(t2, t3);
        state.SetIterationTime(app.total);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = loadSum / n * 1e3;
    state.counters["tinygltf_ms"] = parseSum / n * 1e3;
    state.counters["ratio"] = loadSum / parseSum;
    state.counters["tinygltf_worker_ms"] = workerSum / n * 1e3;
    state.counters["ratio_to_worker"] = loadSum / workerSum;
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1048576.0;
    state.counters["peak_MB"] = static_cast<double>(peakOverFile) / 1048576.0;
    state.counters["peak_per_file"] = static_cast<double>(peakOverFile) / static_cast<double>(bytes.size());
    state.counters["rss_peak_MB"] = static_cast<double>(residentPeak) / 1048576.0;
    state.counters["rss_peak_per_file"] =
        static_cast<double>(residentPeak) / static_cast<double>(bytes.size());
    for (const auto& [k, v] : stages)
        state.counters["stage_ms[" + k + "]"] = v / n * 1e3;
}
BENCHMARK(BM_LoadToReadyVsTinyGltf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AttachPerMesh(benchmark::State& state) {
    if (!HaveLargeModel(state)) return;
    LoadedApp app;
    app.Load();
    auto* bundle = app.root->Bundle();
    engine::Transform& model = app.root->ModelRoot()->GetTransform();
    // Binding works on the unscaled model.
    const glm::vec3 scale = model.LocalScale();
    model.SetLocalScale(glm::vec3(1));
    int32_t meshes = 0;
    app.platform.Log.SetPrinting(false);
    for (auto _ : state) {
        const auto [bound, unbound] = bundle->Attach(model);
        meshes = bound + unbound;
        benchmark::DoNotOptimize(bound);
    }
    model.SetLocalScale(scale);
    state.counters["meshes"] = meshes;
    state.SetItemsProcessed(state.iterations() * meshes);
}
BENCHMARK(BM_AttachPerMesh)->Unit(benchmark::kMillisecond);

// One picker frame: the worst case casts all nine rays (nothing under the middle), the usual case hits a
// wall.
void BM_PickerFrame(benchmark::State& state) {
    if (!HaveLargeModel(state)) return;
    LoadedApp app;
    app.Load();
    app.root->ShowModel(true);
    auto* picker = app.root->Picker;
    engine::Camera* cam = picker->Cam();
    const bool allNine = state.range(0) == 1;
    // Stand 6 m in front of the first house, looking at it.
    const auto* bundle = app.root->Bundle();
    const auto first = bundle->Index()->All().front();
    const glm::vec3 target =
        bundle->FileMmToMetres(first->CentreMm[0], first->CentreMm[1], first->CentreMm[2]) * 1.0f;
    engine::Transform& ct = cam->GetTransform();
    ct.SetPosition(target + glm::vec3(0, 0, -6));
    ct.SetRotation(glm::quatLookAtLH(glm::normalize(target - ct.Position()), glm::vec3(0, 1, 0)));
    const auto& screen = app.platform.Screen;
    const glm::vec2 middle(screen.Width * 0.5f, screen.Height * 0.5f);
    picker->Sample();  // the collider index is built on the first cast
    const uint64_t allocsBefore = bench::AllocCounter::Allocations();
    bool found = false;
    for (auto _ : state) {
        if (allNine) {
            auto hit = picker->Cast(middle);
            for (int k = 0; k < 8; ++k) {
                const float a = static_cast<float>(k) * 0.7853982f;
                hit = picker->Cast(middle + glm::vec2(std::cos(a), std::sin(a)) * picker->SnapRadiusPx);
            }
            found = static_cast<bool>(hit.first);
            benchmark::DoNotOptimize(hit);
        } else {
            auto hit = picker->Sample();
            found = static_cast<bool>(hit.first);
            benchmark::DoNotOptimize(hit);
        }
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocCounter::Allocations() - allocsBefore) /
        static_cast<double>(state.iterations());
    state.counters["found"] = found;
    state.counters["colliders"] = static_cast<double>(app.world->GetPhysics().ColliderCount());
}
BENCHMARK(BM_PickerFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
