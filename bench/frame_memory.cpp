// Whole-process peak memory with GL by the number of frames run: the program itself, headless on the
// offscreen context, the project opened in AR (the site's house drawn every frame), run for 60 and for 480
// frames. A frame whose drawing the rasteriser has not finished must not leave its work queued behind it, so
// the peak must not grow with the frames run. Measured twice in each iteration, interleaved: with the child
// held to two cores of which one is taken by a busy loop of this process (the rasteriser falls behind, as on
// a busy phone), and on the same two cores with nothing else on them (the reference). Packages: the bundled
// house and a row of ten houses (made here by the generator, the rest of the package linked in from the
// app's own, as the large package is).
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/child_process.h"
#include "bench/support/timing.h"

using namespace tommerly;
using bench::Median;

namespace {

namespace fs = std::filesystem;

const std::string BundledDir = TOMMERLY_ASSETS_DIR;

// Two cores this process may run on, the last two it is given (the ones a shared machine's other work is
// least likely to start on).
std::vector<int> TwoCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    std::vector<int> all;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) all.push_back(c);
    if (all.size() < 2) return {};
    return {all[all.size() - 2], all[all.size() - 1]};
}

// A thread that spins on one core until it is let go.
class BusyLoop {
  public:
    explicit BusyLoop(int core) {
        _thread = std::thread([this, core] {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(core, &set);
            pthread_setaffinity_np(pthread_self(), sizeof set, &set);
            volatile unsigned long n = 0;
            while (!_stop.load(std::memory_order_relaxed))
                n = n + 1;
        });
    }
    ~BusyLoop() {
        _stop = true;
        _thread.join();
    }
    BusyLoop(const BusyLoop&) = delete;
    BusyLoop& operator=(const BusyLoop&) = delete;

  private:
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

// The row of ten houses as a whole package: the generator's model and element list, the app's shaders,
// fonts, mark and prices linked in.
const std::string& TenHouseDir(std::string& why) {
    static std::string dir;
    if (!dir.empty()) return dir;
    const fs::path out = fs::temp_directory_path() / ("tommerly-bench-row10-" + std::to_string(getpid()));
    fs::create_directories(out);
    const auto gen = bench::ChildRun::Run({TOMMERLY_HOUSE_GEN, "--out", out.string(), "--houses", "10"});
    if (gen.ExitCode != 0 || !fs::exists(out / "model.glb")) {
        why = "the generator did not write the ten-house row";
        return dir;
    }
    std::error_code ec;
    for (const char* f : {"shaders", "fonts", "mark.png", "tilvalg.json"})
        if (fs::exists(fs::path(BundledDir) / f)) fs::create_symlink(fs::path(BundledDir) / f, out / f, ec);
    dir = out.string();
    return dir;
}

// One run of the program on `cores` for `frames` frames; the peak in bytes, or a negative value when it did
// not reach "klar".
double PeakOf(const std::string& package, const std::vector<int>& cores, long frames) {
    const std::string data =
        fs::temp_directory_path() / ("tommerly-bench-framemem-" + std::to_string(getpid()));
    fs::create_directories(data + "/runtime");
    const std::string pin = std::to_string(cores[0]) + "," + std::to_string(cores[1]);
    const auto run =
        bench::ChildRun::Run({"/usr/bin/taskset", "-c", pin, TOMMERLY_APP, "--headless", "--assets", package,
                              "--data-dir", data, "--open", "361580", "--frames", std::to_string(frames)},
                             {"SDL_VIDEODRIVER=offscreen", "XDG_RUNTIME_DIR=" + data + "/runtime"});
    std::error_code ec;
    fs::remove_all(data, ec);
    if (!run.Has("[Tommerly] load: klar")) return -1;
    return static_cast<double>(run.PeakResidentKb) * 1024;
}

// Args: package (0 bundled, 1 ten-house row).
void BM_PeakMemoryByFrames(benchmark::State& state) {
    const bool row = state.range(0) == 1;
    std::string why;
    const std::string dir = row ? TenHouseDir(why) : BundledDir;
    if (dir.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    const std::vector<int> cores = TwoCores();
    if (cores.empty()) {
        state.SkipWithError("fewer than two cores to pin to");
        return;
    }
    state.SetLabel(std::string(row ? "ten-house row" : "bundled house") + ", GL, cores " +
                   std::to_string(cores[0]) + "," + std::to_string(cores[1]));
    constexpr long Short = 60, Long = 480;
    std::vector<double> busyShort, busyLong, idleShort, idleLong;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        double p[4];
        {
            BusyLoop busy(cores[0]);
            p[0] = PeakOf(dir, cores, Short);
            p[1] = PeakOf(dir, cores, Long);
        }
        p[2] = PeakOf(dir, cores, Short);
        p[3] = PeakOf(dir, cores, Long);
        for (double v : p)
            if (v < 0) {
                state.SkipWithError("the program did not reach \"klar\"");
                return;
            }
        busyShort.push_back(p[0]);
        busyLong.push_back(p[1]);
        idleShort.push_back(p[2]);
        idleLong.push_back(p[3]);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    constexpr double MB = 1048576.0;
    state.counters["busy_60_MB"] = Median(busyShort) / MB;
    state.counters["busy_480_MB"] = Median(busyLong) / MB;
    state.counters["busy_480_per_60"] = Median(busyLong) / Median(busyShort);
    state.counters["ref_idle_60_MB"] = Median(idleShort) / MB;
    state.counters["ref_idle_480_MB"] = Median(idleLong) / MB;
    state.counters["busy_480_per_idle_480"] = Median(busyLong) / Median(idleLong);
    state.counters["target_per"] = 1.05;
}
BENCHMARK(BM_PeakMemoryByFrames)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
