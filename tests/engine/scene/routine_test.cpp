#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::engine {
namespace {

struct Host : Component {};

Routine Child(std::vector<std::string>& trace) {
    trace.push_back("child start");
    co_await NextFrame{};
    trace.push_back("child end");
}

// Waits first, so the throw happens in a later Step and not inside StartRoutine.
Routine Failing() {
    co_await NextFrame{};
    throw std::runtime_error("child failed");
}

// flag is a reference so that WaitUntil reads the test's own variable; a copy in the coroutine
// frame would stay false and the wait would never end.
Routine Parent(std::vector<std::string>& trace, const bool& flag) {
    trace.push_back("parent start");
    co_await NextFrame{};
    trace.push_back("parent frame 2");
    co_await Child(trace);
    trace.push_back("after child");
    co_await WaitUntil{[&] { return flag; }};
    trace.push_back("flag seen");
    try {
        co_await Failing();
    } catch (const std::runtime_error& e) {
        trace.push_back(std::string("caught ") + e.what());
    }
}

class RoutineTest : public ::testing::Test {
  protected:
    RoutineTest() { platform.Log.SetPrinting(false); }
    // Declared before world, which is built from it and is destroyed first.
    Platform platform;
    World world{platform};
};

TEST_F(RoutineTest, RunsToTheFirstWaitAtOnceThenOneStepAFrame) {
    auto* host = world.CreateObject("host")->AddComponent<Host>();
    std::vector<std::string> trace;
    bool flag = false;
    host->StartRoutine(Parent(trace, flag));
    EXPECT_EQ(trace, (std::vector<std::string>{"parent start"}));
    world.Step(0.016f);
    EXPECT_EQ(trace.back(), "child start");
    // The child's end and the parent's next line share a frame: "child end" is pushed, then "after
    // child", with no frame lost on the return.
    world.Step(0.016f);
    EXPECT_EQ(trace.back(), "after child");
    world.Step(0.016f);
    world.Step(0.016f);
    EXPECT_EQ(trace.back(), "after child") << "waits while the condition is false";
    flag = true;
    world.Step(0.016f);
    EXPECT_EQ(trace.back(), "flag seen");
    world.Step(0.016f);
    EXPECT_EQ(trace.back(), "caught child failed");
    EXPECT_EQ(world.RunningRoutineCount(), 0u);
}

// A wait for the next frame lasts until the next frame wherever in a frame the routine began: one started
// from a Start or an Update is not resumed by the same frame's pass over the routines.
TEST_F(RoutineTest, AWaitForTheNextFrameLastsUntilTheNextFrameWhereverTheRoutineBegan) {
    enum class From { Start, Update, LateUpdate };
    struct Starter : Component {
        From from = From::Start;
        int steps = 0;
        bool started = false;
        Routine Count() {
            for (;;) {
                ++steps;
                co_await NextFrame{};
            }
        }
        void Begin(From at) {
            if (at != from || started) return;
            started = true;
            StartRoutine(Count());
        }
        void Start() override { Begin(From::Start); }
        void Update() override { Begin(From::Update); }
        void LateUpdate() override { Begin(From::LateUpdate); }
    };
    const std::pair<From, const char*> cases[] = {
        {From::Start, "Start"}, {From::Update, "Update"}, {From::LateUpdate, "LateUpdate"}};
    for (const auto& [from, name] : cases) {
        Platform p;
        p.Log.SetPrinting(false);
        World w(p);
        auto* starter = w.CreateObject("starter")->AddComponent<Starter>();
        starter->from = from;
        w.Step(0.016f);
        EXPECT_EQ(starter->steps, 1) << name << ": ran to its first wait, and no further in that frame";
        w.Step(0.016f);
        EXPECT_EQ(starter->steps, 2) << name;
        w.Step(0.016f);
        EXPECT_EQ(starter->steps, 3) << name;
    }
}

TEST_F(RoutineTest, StopsWhenItsComponentIsDestroyedOrSwitchedOff) {
    GameObject* o = world.CreateObject("host");
    auto* host = o->AddComponent<Host>();
    int frames = 0;
    // Captures nothing and takes its count as a parameter, since a coroutine made from a lambda
    // reaches captures through the closure object, not its own frame.
    auto counter = [](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await NextFrame{};
        }
    };
    host->StartRoutine(counter(frames));
    world.Step(0.016f);
    EXPECT_EQ(frames, 2);
    o->SetActive(false);
    world.Step(0.016f);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(world.RunningRoutineCount(), 0u);

    o->SetActive(true);
    host->StartRoutine(counter(frames));
    world.Destroy(o);
    world.Step(0.016f);
    EXPECT_EQ(world.RunningRoutineCount(), 0u);
}

Routine Nap(std::vector<double>& woke, const World& world, double seconds) {
    co_await WaitSeconds{seconds};
    woke.push_back(world.Time().Time);
}

Routine Naps(std::vector<double>& woke, const World& world) {
    co_await WaitSeconds{1};
    woke.push_back(world.Time().Time);
    co_await Nap(woke, world, 0.5);  // inside a routine it runs inside
    co_await WaitSeconds{0};         // no time at all: goes on in the next pass
    woke.push_back(world.Time().Time);
}

TEST_F(RoutineTest, WaitSecondsCountsFrameTimeNotFramesOrTheClock) {
    auto* host = world.CreateObject("host")->AddComponent<Host>();
    // The steps are sums of powers of two, so float and double hold the times exactly and they can
    // be compared for equality.
    world.Step(0.25f);
    std::vector<double> woke;
    host->StartRoutine(Naps(woke, world));  // at 0.25: on at 1.25
    for (int i = 0; i < 3; ++i)
        world.Step(0.25f);
    EXPECT_TRUE(woke.empty()) << "at " << world.Time().Time;
    world.Step(0.25f);
    EXPECT_EQ(woke, (std::vector<double>{1.25}));
    world.Step(0.125f);
    EXPECT_EQ(woke.size(), 1u);
    world.Step(0.375f);  // 1.75: the half second has passed
    EXPECT_EQ(woke, (std::vector<double>{1.25, 1.75}));
    world.Step(0.25f);
    EXPECT_EQ(woke, (std::vector<double>{1.25, 1.75, 2.0}));
    EXPECT_EQ(world.RunningRoutineCount(), 0u);

    // One long frame passes a long wait at once.
    woke.clear();
    // Starts at 2.0 and is due at 32.0; the single step lands on 33.0, which is the time the
    // routine sees.
    host->StartRoutine(Nap(woke, world, 30));
    world.Step(31);
    EXPECT_EQ(woke, (std::vector<double>{33.0}));
}

TEST_F(RoutineTest, AnUncaughtExceptionIsLogged) {
    std::vector<std::string> errors;
    auto sub = platform.Log.Listen([&](const std::string& m, const std::string&, LogLevel l) {
        if (l == LogLevel::Exception) errors.push_back(m);
    });
    world.CreateObject("host")->AddComponent<Host>()->StartRoutine(Failing());
    world.Step(0.016f);
    EXPECT_EQ(errors, (std::vector<std::string>{"std::runtime_error: child failed"}));
}

}  // namespace
}  // namespace tommerly::engine
