/*
 * Checks that work given to a TaskRunner behaves alike in its three modes: run at once, run when
 * the test steps it, or run on worker threads. Results and exceptions travel through the handle
 * that Run returns, while ParallelFor hands its failure straight to the caller. Atomics are used
 * for whatever several threads may write at the same time.
 */
#include "engine/platform/task_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace tommerly::engine {
namespace {

TEST(TaskRunner, InlineRunsAtOnceAndSteppedWhenTold) {
    TaskRunner inl(TaskRunner::Mode::Inline);
    int ran = 0;
    auto t = inl.Run([&] { return ++ran; });
    EXPECT_TRUE(t.IsDone());
    EXPECT_EQ(t.Get(), 1);

    TaskRunner stepped(TaskRunner::Mode::Stepped);
    std::vector<int> order;
    auto a = stepped.Run([&] {
        // Queued while the first task runs, this lands behind the second one, which gives the
        // order 1, 2, 3. RunPending goes on until the queue is empty, so it reports 3 although 2
        // were pending when it was called.
        order.push_back(1);
        // Work queued by work runs in the same step.
        stepped.Run([&] { order.push_back(3); });
    });
    auto b = stepped.Run([&] { order.push_back(2); });
    EXPECT_FALSE(a.IsDone());
    EXPECT_EQ(stepped.Pending(), 2u);
    EXPECT_EQ(stepped.RunPending(), 3);
    EXPECT_TRUE(a.IsDone() && b.IsDone());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(stepped.RunPending(), 0);
}

TEST(TaskRunner, ResultsAndFailuresComeBackFromWorkers) {
    TaskRunner workers(TaskRunner::Mode::Workers, 3);
    auto ok = workers.Run([] { return std::string("klar"); });
    // The exception is kept with the task and comes out at Get, not at Run or on the worker
    // thread.
    auto bad = workers.Run([]() -> int { throw std::runtime_error("no bytes"); });
    EXPECT_EQ(ok.Get(), "klar");
    EXPECT_THROW(bad.Get(), std::runtime_error);
}

// Every index runs exactly once, in every mode, also when called from inside a task; the first failure is
// rethrown once all have ended.
TEST(TaskRunner, ParallelForRunsEveryIndexOnce) {
    for (auto mode : {TaskRunner::Mode::Workers, TaskRunner::Mode::Inline, TaskRunner::Mode::Stepped}) {
        TaskRunner tasks(mode, 4);
        std::vector<std::atomic<int>> hits(1000);
        // Returns when all indices are done, in stepped mode too: the counts are read straight
        // after, with no RunPending between.
        tasks.ParallelFor(hits.size(), [&](size_t i) { ++hits[i]; });
        for (size_t i = 0; i < hits.size(); ++i)
            ASSERT_EQ(hits[i].load(), 1) << "index " << i << ", mode " << int(mode);

        // The outer task waits for a loop on the runner it is itself running on, so the loop must
        // get on without a free worker or another step. The sum of 0 to 99 is 4950.
        auto nested = tasks.Run([&] {
            std::atomic<int> sum{0};
            tasks.ParallelFor(100, [&](size_t i) { sum += int(i); });
            return sum.load();
        });
        // In stepped mode the outer task does not start before this, and Get would have no result
        // to give.
        tasks.RunPending();
        EXPECT_EQ(nested.Get(), 4950) << "mode " << int(mode);

        std::atomic<int> ran{0};
        EXPECT_THROW(tasks.ParallelFor(50,
                                       [&](size_t i) {
                                           // Counted before the throw, so index 7 is among the 50.
                                           ++ran;
                                           if (i == 7) throw std::invalid_argument("seven");
                                       }),
                     std::invalid_argument);
        EXPECT_EQ(ran.load(), 50) << "the others still ran, mode " << int(mode);
    }
}

}  // namespace
}  // namespace tommerly::engine
