#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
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

Routine Failing() {
    co_await NextFrame{};
    throw std::runtime_error("child failed");
}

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

TEST_F(RoutineTest, StopsWhenItsComponentIsDestroyedOrSwitchedOff) {
    GameObject* o = world.CreateObject("host");
    auto* host = o->AddComponent<Host>();
    int frames = 0;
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
