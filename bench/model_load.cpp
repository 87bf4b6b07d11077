// Loading the model as a user's run does, on the real packages (shaders present, so the timber look runs):
// the bundled house and the large generated row. Every figure is printed next to its reference from the same
// run:
// - load to "klar" in process from the first frame (with the simulated site standing the same model; the
//   scene built before it is shown apart), against tinygltf's bare
//   LoadBinaryFromMemory of the same bytes, interleaved iteration by iteration, medians;
// - the whole program's peak resident memory, read from the kernel's account of a child process (no GL and
//   offscreen GL), against a child process that does nothing but the bare parse;
// - process start to the first frame (the launch card), from a child process's log, against a process that
//   makes the same offscreen GL context and draws one cleared frame; with GL, the peak memory also against
//   that process doing the bare parse after its frame;
// - frames over 100 ms after "klar" in the scripted placement with GL;
// - binding per mesh and one picker frame (allocation-free) on the large model.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <tiny_gltf.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/model/element_bundle.h"
#include "app/model/element_picker.h"
#include "app/shell/app_root.h"
#include "app/shell/scene_bootstrap.h"
#include "app/work/model_loader.h"
#include "bench/support/alloc_counter.h"
#include "bench/support/child_process.h"
#include "bench/support/timing.h"
#include "core/model/element_list_reader.h"
#include "engine/ar/desktop_ar.h"
#include "engine/physics/physics.h"
#include "engine/platform/gl_context.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

using namespace tommerly;
using bench::Median;
using Clock = std::chrono::steady_clock;

namespace {

std::string SelfPath;

const std::string BundledDir = TOMMERLY_ASSETS_DIR;
const std::string LargeDir = std::string(TOMMERLY_GENERATED_DIR) + "/large";
const std::string& PackageOf(int which) {
    return which == 0 ? BundledDir : LargeDir;
}
const char* NameOf(int which) {
    return which == 0 ? "bundled" : "large";
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The package must be the real one: the model, its element list and the shaders the timber look needs.
bool HavePackage(benchmark::State& state, const std::string& dir) {
    for (const char* f : {"/model.glb", "/elements.json", "/shaders/Timber.vert", "/shaders/Timber.frag"})
        if (!std::filesystem::exists(dir + f)) {
            state.SkipWithError(
                ("the package " + dir + " lacks " + f + " (build the large_model target)").c_str());
            return false;
        }
    return true;
}

double BareParseSeconds(const std::vector<uint8_t>& bytes) {
    const auto t0 = Clock::now();
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string err, warn;
    const bool ok = loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(),
                                                static_cast<unsigned int>(bytes.size()));
    benchmark::DoNotOptimize(ok);
    return Seconds(t0, Clock::now());
}

// One booted app loading a package to "klar", as the program runs it: the simulated site stands the same
// model meanwhile. Frames follow each other without pause, so the figure is the work, not the frame pace.
struct LoadedApp {
    engine::Platform platform;
    std::unique_ptr<engine::DesktopAr> ar;
    std::unique_ptr<engine::World> world;
    app::AppRoot* root = nullptr;
    std::vector<std::pair<std::string, double>> stageSeconds;
    double total = 0;
    double bootSeconds = 0;
    int frames = 0;
    bool ready = false;
    bool timberRan = false;
    engine::Subscription listening;

    explicit LoadedApp(const std::string& package) {
        platform.Log.SetPrinting(false);
        platform.PackageFolder = package;
        platform.DataFolder = (std::filesystem::temp_directory_path() / "tommerly-bench-data").string();
        listening = platform.Log.Listen([this](const std::string& m, const std::string&, engine::LogLevel) {
            if (m.rfind("[Tommerly] timber: ", 0) == 0 && m.find(" pieces across ") != std::string::npos)
                timberRan = true;
        });
        ar = std::make_unique<engine::DesktopAr>(platform);
        world = std::make_unique<engine::World>(platform);
    }
    ~LoadedApp() {
        world.reset();
        ar.reset();
    }
    void Load() {
        // As the program does: the site asks for its model, the scene is built, then frames run. The load
        // sequence runs from the first frame; building the scene is start-up (see the first-frame figure).
        const auto bootStart = Clock::now();
        std::string error;
        ar->StandModel(platform.PackageFolder + "/model.glb", app::ElementBundle::FileUnitsToMetres, error);
        app::SceneBootstrap::Boot(*world);
        root = world->FindComponent<app::AppRoot>(true);
        const auto start = Clock::now();
        bootSeconds = Seconds(bootStart, start);
        std::string stage = "starter";
        auto stageStart = start;
        auto s1 = root->Progress.Subscribe([&](const std::string& s) {
            const auto now = Clock::now();
            stageSeconds.emplace_back(stage, Seconds(stageStart, now));
            stage = s;
            stageStart = now;
        });
        bool failed = false;
        auto s2 = root->Ready.Subscribe([&] { ready = true; });
        auto s3 = root->Failed.Subscribe([&](const std::string&) { failed = true; });
        while (!ready && !failed && frames < 1000000) {
            ar->BeforeFrame();
            world->Step(1.0f / 60.0f);
            platform.Input.EndFrame();
            ++frames;
            // A phone's frame loop waits for the display between frames; back to back, this thread would
            // take a core from the background work. Giving up the rest of its time slice is the least wait.
            std::this_thread::yield();
        }
        total = Seconds(start, Clock::now());
    }
};

void BM_LoadToReady(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const std::string& dir = PackageOf(which);
    if (!HavePackage(state, dir)) return;
    state.SetLabel(NameOf(which));
    const auto bytes = ReadAll(dir + "/model.glb");
    std::vector<double> loads, parses, boots;
    std::vector<std::pair<std::string, std::vector<double>>> stages;
    int frames = 0;
    for (auto _ : state) {
        double load = 0;
        {
            LoadedApp app(dir);
            app.Load();
            if (!app.ready) {
                state.SkipWithError(("the model did not load: " + app.root->Stage()).c_str());
                return;
            }
            if (!app.timberRan) {
                state.SkipWithError("the timber look did not run: the figure would skip the shipped path");
                return;
            }
            load = app.total;
            boots.push_back(app.bootSeconds);
            frames = app.frames;
            for (size_t i = 0; i < app.stageSeconds.size(); ++i) {
                if (stages.size() <= i) stages.emplace_back(app.stageSeconds[i].first, std::vector<double>{});
                stages[i].second.push_back(app.stageSeconds[i].second);
            }
        }
        loads.push_back(load);
        parses.push_back(BareParseSeconds(bytes));
        state.SetIterationTime(load);
    }
    const double load = Median(loads), parse = Median(parses);
    state.counters["load_ms"] = load * 1e3;
    state.counters["ref_tinygltf_ms"] = parse * 1e3;
    state.counters["ratio"] = load / parse;
    state.counters["boot_ms"] = Median(boots) * 1e3;
    state.counters["ratio_with_boot"] = (load + Median(boots)) / parse;
    state.counters["target_ratio"] = which == 0 ? 1.5 : 1.3;
    state.counters["frames"] = frames;
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1048576.0;
    for (size_t i = 0; i < stages.size(); ++i)
        state.counters[std::to_string(i) + "_" + stages[i].first + "_ms"] = Median(stages[i].second) * 1e3;
}
BENCHMARK(BM_LoadToReady)->Arg(0)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadToReady)->Arg(1)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

// The program under test: this build's, or another build's given by TOMMERLY_BENCH_APP (to hold an older
// build against the same references in the same run).
std::string ProgramPath() {
    const char* other = std::getenv("TOMMERLY_BENCH_APP");
    return other && *other ? other : TOMMERLY_APP;
}

// The program itself, as a child process: its data in a temporary folder, headless, for long enough to reach
// "klar" and draw a second of frames after it. `env` is added to its environment.
bench::ChildRun RunProgram(const std::string& package, bool gl, const std::vector<std::string>& extra = {},
                           const std::vector<std::string>& env = {}, const std::string& program = {}) {
    const std::string data =
        std::filesystem::temp_directory_path() / ("tommerly-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    std::vector<std::string> argv{
        program.empty() ? ProgramPath() : program, "--headless", "--assets", package, "--data-dir", data};
    if (!gl) argv.emplace_back("--no-render");
    argv.insert(argv.end(), extra.begin(), extra.end());
    const std::string runtime = data + "/runtime";
    std::filesystem::create_directories(runtime);
    std::vector<std::string> all{"SDL_VIDEODRIVER=offscreen", "XDG_RUNTIME_DIR=" + runtime};
    all.insert(all.end(), env.begin(), env.end());
    auto run = bench::ChildRun::Run(argv, all);
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return run;
}

const std::string SettledScript = std::string(TOMMERLY_SOURCE_DIR) + "/bench/until_settled.script";

// Args: package (0 bundled, 1 large), GL (0 none, 1 offscreen).

void BM_ProcessPeakMemory(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const bool gl = state.range(1) == 1;
    const std::string& dir = PackageOf(which);
    if (!HavePackage(state, dir)) return;
    state.SetLabel(std::string(NameOf(which)) + (gl ? ", GL" : ", no GL"));
    const double file = static_cast<double>(std::filesystem::file_size(dir + "/model.glb"));
    std::vector<double> app, bare, glFloor;
    for (auto _ : state) {
        // Opened straight in AR (the launch card, then the camera view with the site drawn), the heavier of
        // the two ways in.
        // Run until the work after the upload is done: on the large model it peaks after the upload.
        const auto run = RunProgram(dir, gl, {"--open", "361580", "--script", SettledScript});
        if (!run.Has("[Tommerly] load: klar")) {
            state.SkipWithError("the program did not reach \"klar\"");
            return;
        }
        if (!run.Has("[script] the work after the load is done")) {
            state.SkipWithError("the work after the load did not end");
            return;
        }
        const auto ref = bench::ChildRun::Run({SelfPath, "--bare-parse", dir + "/model.glb"});
        app.push_back(static_cast<double>(run.PeakResidentKb) * 1024);
        bare.push_back(static_cast<double>(ref.PeakResidentKb) * 1024);
        if (gl) {
            const auto floor = bench::ChildRun::Run({SelfPath, "--bare-gl-frame", dir + "/model.glb"},
                                                    {"SDL_VIDEODRIVER=offscreen"});
            if (!floor.Has("[bare] frame drawn")) {
                state.SkipWithError("the bare GL process drew no frame");
                return;
            }
            glFloor.push_back(static_cast<double>(floor.PeakResidentKb) * 1024);
        }
        state.SetIterationTime(run.WallSeconds);
    }
    state.counters["peak_MB"] = Median(app) / 1048576.0;
    state.counters["per_file"] = Median(app) / file;
    state.counters["target_per_file"] = gl ? 4.0 : 3.0;
    state.counters["ref_bare_parse_MB"] = Median(bare) / 1048576.0;
    state.counters["ref_bare_parse_per_file"] = Median(bare) / file;
    state.counters["file_MB"] = file / 1048576.0;
    if (gl) {
        // An offscreen GL context and the bare parse, nothing else: what no program with GL here goes under.
        state.counters["ref_bare_gl_and_parse_MB"] = Median(glFloor) / 1048576.0;
        state.counters["ref_bare_gl_and_parse_per_file"] = Median(glFloor) / file;
    }
}
BENCHMARK(BM_ProcessPeakMemory)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The driver's shader cache in a folder of the benchmark's own, for the program and its reference alike
// (Mesa reads MESA_SHADER_CACHE_DIR, older releases MESA_GLSL_CACHE_DIR): a fresh empty one is a fresh
// machine's first start, one filled by an earlier run every later start.
struct ShaderCache {
    std::string Folder;
    explicit ShaderCache(const std::string& name) {
        Folder = std::filesystem::temp_directory_path() /
                 ("tommerly-bench-shaders-" + std::to_string(getpid()) + "-" + name);
        std::error_code ec;
        std::filesystem::remove_all(Folder, ec);
        std::filesystem::create_directories(Folder);
    }
    ~ShaderCache() {
        std::error_code ec;
        std::filesystem::remove_all(Folder, ec);
    }
    std::vector<std::string> Env() const {
        return {"MESA_SHADER_CACHE_DIR=" + Folder, "MESA_GLSL_CACHE_DIR=" + Folder};
    }
};

// Process start to the first frame drawn (the launch card with its stage line), with offscreen GL, against
// a process that makes the same context and clears it once, run after it in each iteration with the same
// shader cache. Args: package (0 bundled, 1 large), shader cache (0 warm, 1 cold). With
// TOMMERLY_BENCH_APP_BEFORE=PATH another build runs in each iteration too, against the same reference.
void BM_FirstFrame(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const bool cold = state.range(1) == 1;
    const std::string& dir = PackageOf(which);
    if (!HavePackage(state, dir)) return;
    state.SetLabel(std::string(NameOf(which)) + (cold ? ", cold shader cache" : ", warm shader cache"));
    const char* beforeEnv = std::getenv("TOMMERLY_BENCH_APP_BEFORE");
    const std::string before = beforeEnv ? beforeEnv : "";
    const std::vector<std::string> args{"--open", "361580", "--frames", "30"};
    std::unique_ptr<ShaderCache> warm;
    if (!cold) {
        // Filled once by the program (and so by its reference's clear) before anything is timed.
        warm = std::make_unique<ShaderCache>("warm");
        RunProgram(dir, true, args, warm->Env());
        if (!before.empty()) RunProgram(dir, true, args, warm->Env(), before);
    }
    std::vector<double> first, ready, floors, over, beforeFirst, beforeOver;
    for (auto _ : state) {
        // Cold: every process of the iteration starts on an empty folder of its own.
        std::unique_ptr<ShaderCache> fresh;
        auto cacheEnv = [&] {
            if (!cold) return warm->Env();
            fresh = std::make_unique<ShaderCache>("cold");
            return fresh->Env();
        };
        const auto run = RunProgram(dir, true, args, cacheEnv());
        const double at = run.FirstAt("[Tommerly] first frame drawn");
        if (at < 0) {
            state.SkipWithError("the program drew no frame");
            return;
        }
        auto floorEnv = cacheEnv();
        floorEnv.emplace_back("SDL_VIDEODRIVER=offscreen");
        const auto floor = bench::ChildRun::Run({SelfPath, "--bare-gl-frame"}, floorEnv);
        const double floorAt = floor.FirstAt("[bare] frame drawn");
        if (floorAt < 0) {
            state.SkipWithError("the bare GL process drew no frame");
            return;
        }
        first.push_back(at);
        ready.push_back(run.FirstAt("[Tommerly] load: klar"));
        floors.push_back(floorAt);
        over.push_back(at - floorAt);
        if (!before.empty()) {
            const auto old = RunProgram(dir, true, args, cacheEnv(), before);
            const double oldAt = old.FirstAt("[Tommerly] first frame drawn");
            if (oldAt < 0) {
                state.SkipWithError("the build to compare with drew no frame");
                return;
            }
            beforeFirst.push_back(oldAt);
            beforeOver.push_back(oldAt - floorAt);
        }
        state.SetIterationTime(at);
    }
    state.counters["first_frame_ms"] = Median(first) * 1e3;
    // Process start to one cleared frame in the same offscreen context, nothing else.
    state.counters["ref_bare_gl_frame_ms"] = Median(floors) * 1e3;
    // Each iteration's first frame less its reference's clear.
    state.counters["over_ref_ms"] = Median(over) * 1e3;
    state.counters["target_over_ref_ms"] = 15;
    state.counters["klar_at_ms"] = Median(ready) * 1e3;
    if (!before.empty()) {
        state.counters["before_first_frame_ms"] = Median(beforeFirst) * 1e3;
        state.counters["before_over_ref_ms"] = Median(beforeOver) * 1e3;
    }
}
BENCHMARK(BM_FirstFrame)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The scripted placement with GL, paced as on a phone, on the bundled house and on the large row (whose
// first house stands where the bundled one does): frames whose work took more than 100 ms after "klar", and
// those over 50 ms, the bundled house's bound (asked to, the program names each frame over 50 ms in its log,
// with its time). Args: package (0 bundled, 1 large).
void BM_PlacementStalls(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const std::string& dir = PackageOf(which);
    if (!HavePackage(state, dir)) return;
    state.SetLabel(NameOf(which));
    const std::string script =
        std::string(TOMMERLY_SOURCE_DIR) + "/tools/placement_accuracy/place_house.script";
    std::vector<double> over100, over50, worsts;
    bool placed = false;
    for (auto _ : state) {
        // As the script is meant to run: the project opened straight in AR.
        const auto run =
            RunProgram(dir, true, {"--open", "361580", "--script", script, "--slow-frame-ms", "50"});
        const double readyAt = run.FirstAt("[Tommerly] load: klar");
        if (readyAt < 0) {
            state.SkipWithError("the program did not reach \"klar\"");
            return;
        }
        // The script walks the bundled house's corners; on the row the app takes the corners of the whole
        // row, so the second corner is refused there. The walk is the same either way.
        if (!run.Has("[script] walked the two corners")) {
            state.SkipWithError("the script did not walk the two corners");
            return;
        }
        placed = run.Has("[plassering] festet, basislinje");
        if (!placed && which == 0) {
            state.SkipWithError("the script did not place the house");
            return;
        }
        int n100 = 0, n50 = 0;
        double worst = 0;
        for (const auto& l : run.Lines) {
            long frame = 0;
            double ms = 0;
            if (l.AtSeconds < readyAt) continue;
            if (std::sscanf(l.Text.c_str(), "[Tommerly] frame %ld took %lf ms", &frame, &ms) == 2) {
                n100 += ms > 100;
                n50 += ms > 50;
                worst = std::max(worst, ms);
            }
        }
        over100.push_back(n100);
        over50.push_back(n50);
        worsts.push_back(worst);
        state.SetIterationTime(run.WallSeconds);
    }
    state.counters["frames_over_100ms"] = Median(over100);
    state.counters["frames_over_50ms"] = Median(over50);
    state.counters["worst_ms"] = Median(worsts);
    state.counters["target_worst_ms"] = which == 0 ? 50 : 100;
    state.counters["placed"] = placed;
}
BENCHMARK(BM_PlacementStalls)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

// The element list of the large row read into elements, as the load reads it, against nlohmann's own DOM
// parse of the same text (what reading it with the library's usual call costs).
void BM_ElementListRead(benchmark::State& state) {
    if (!HavePackage(state, LargeDir)) return;
    const auto bytes = ReadAll(LargeDir + "/elements.json");
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<double> reads, refs;
    size_t elements = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        const auto read = core::ElementListReader::Read(text);
        const double read_s = Seconds(t0, Clock::now());
        elements = read.size();
        t0 = Clock::now();
        const auto doc = nlohmann::json::parse(text);
        const double ref_s = Seconds(t0, Clock::now());
        benchmark::DoNotOptimize(doc.size());
        reads.push_back(read_s);
        refs.push_back(ref_s);
        state.SetIterationTime(read_s);
    }
    state.counters["read_ms"] = Median(reads) * 1e3;
    state.counters["ref_nlohmann_dom_ms"] = Median(refs) * 1e3;
    state.counters["ratio"] = Median(reads) / Median(refs);
    state.counters["elements"] = static_cast<double>(elements);
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1048576.0;
}
BENCHMARK(BM_ElementListRead)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AttachPerMesh(benchmark::State& state) {
    if (!HavePackage(state, LargeDir)) return;
    LoadedApp app(LargeDir);
    app.Load();
    auto* bundle = app.root->Bundle();
    engine::Transform& model = app.root->ModelRoot()->GetTransform();
    // Binding works on the unscaled model.
    const glm::vec3 scale = model.LocalScale();
    model.SetLocalScale(glm::vec3(1));
    int32_t meshes = 0;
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
    if (!HavePackage(state, LargeDir)) return;
    LoadedApp app(LargeDir);
    app.Load();
    app.root->ShowModel(true);
    auto* picker = app.root->Loader().Picker;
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

int main(int argc, char** argv) {
    // The reference process of the memory figure: nothing but the bare parse of one file.
    if (argc == 3 && std::strcmp(argv[1], "--bare-parse") == 0) {
        const auto bytes = ReadAll(argv[2]);
        tinygltf::Model model;
        tinygltf::TinyGLTF loader;
        std::string err, warn;
        return loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(),
                                           static_cast<unsigned int>(bytes.size()))
                   ? 0
                   : 1;
    }
    // The floor of the GL figures: a process that makes the same offscreen context as the program, draws
    // one cleared frame, says so, and then (given a file) does the bare parse of it.
    if ((argc == 2 || argc == 3) && std::strcmp(argv[1], "--bare-gl-frame") == 0) {
        std::string error;
        auto gl = engine::GlContext::CreateOffscreen(390 * 2, 844 * 2, error);
        if (!gl) return 2;
        glClearColor(0.1f, 0.1f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        std::fprintf(stderr, "[bare] frame drawn\n");
        if (argc == 3) {
            const auto bytes = ReadAll(argv[2]);
            tinygltf::Model model;
            tinygltf::TinyGLTF loader;
            std::string err, warn;
            if (!loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(),
                                             static_cast<unsigned int>(bytes.size())))
                return 1;
        }
        return 0;
    }
    SelfPath = std::filesystem::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
