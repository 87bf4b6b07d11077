#include "engine/platform/slow_frames.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tommerly::engine {
namespace {

// Runs frames 1…n with the given work times (ms; frames not listed take 10 ms) and gives the lines logged,
// the run's end included.
std::vector<std::string> Lines(SlowFrames watch, long n, const std::vector<std::pair<long, double>>& slow) {
    std::vector<std::string> lines;
    for (long f = 1; f <= n; ++f) {
        double ms = 10;
        for (const auto& [at, took] : slow)
            if (at == f) ms = took;
        if (auto l = watch.Frame(f, ms)) lines.push_back(*l);
    }
    if (auto l = watch.Flush()) lines.push_back(*l);
    return lines;
}

TEST(SlowFrames, AStretchIsNamedByItsFirstFrameAndOneLineForTheRest) {
    struct Case {
        const char* what;
        bool nameEvery;
        long frames;
        std::vector<std::pair<long, double>> slow;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"no slow frame", false, 200, {{5, 100}}, {}},
        {"one slow frame", false, 200, {{5, 180}}, {"[Tommerly] frame 5 took 180 ms"}},
        {"a stretch, closed by quiet frames",
         false,
         200,
         {{5, 180}, {6, 250}, {40, 120}},
         {"[Tommerly] frame 5 took 180 ms",
          "[Tommerly] 2 more frames over 100 ms up to frame 40 (the slowest 250 ms)"}},
        {"two stretches apart",
         false,
         300,
         {{5, 180}, {6, 150}, {150, 300}},
         {"[Tommerly] frame 5 took 180 ms",
          "[Tommerly] 1 more frame over 100 ms up to frame 6 (the slowest 150 ms)",
          "[Tommerly] frame 150 took 300 ms"}},
        {"a stretch still open at the end",
         false,
         20,
         {{5, 180}, {19, 110}},
         {"[Tommerly] frame 5 took 180 ms",
          "[Tommerly] 1 more frame over 100 ms up to frame 19 (the slowest 110 ms)"}},
        {"asked for: every frame",
         true,
         50,
         {{5, 180}, {6, 250}},
         {"[Tommerly] frame 5 took 180 ms", "[Tommerly] frame 6 took 250 ms"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Lines(SlowFrames(100, c.nameEvery), c.frames, c.slow), c.lines);
    }
}

}  // namespace
}  // namespace tommerly::engine
