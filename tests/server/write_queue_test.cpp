// Batches of one lane given to the write queue at once: at most the lane's number of writers write at the
// same time, as many as that do when batches wait, and every batch is answered with its own answers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/storage/write_queue.h"

namespace tommerly::testing {
namespace {

std::vector<server::ObservationRow> BatchOf(const std::string& id) {
    server::ObservationRow r;
    r.Id = id;
    r.ProjectId = "361580";
    return {r};
}

// Writes by answering each row as stored with its position in its batch as the latest instant; each write
// waits until let go, so that writes overlap.
struct HeldWriter {
    std::mutex Lock;
    std::condition_variable Changed;
    int InFlight = 0;
    int MostAtOnce = 0;
    bool LetGo = false;

    void operator()(const std::vector<server::WriteQueue::Batch*>& group) {
        std::unique_lock guard(Lock);
        MostAtOnce = std::max(MostAtOnce, ++InFlight);
        Changed.notify_all();
        Changed.wait(guard, [&] { return LetGo; });
        --InFlight;
        for (server::WriteQueue::Batch* b : group)
            for (const server::ObservationRow& r : *b->Rows)
                b->Answers.push_back({true, static_cast<int64_t>(r.Id.size())});
    }
    // Waits until `n` writes are under way at once; false if they never are.
    bool AwaitInFlight(int n) {
        std::unique_lock guard(Lock);
        return Changed.wait_for(guard, std::chrono::seconds(30), [&] { return InFlight >= n; });
    }
    void Release() {
        std::lock_guard guard(Lock);
        LetGo = true;
        Changed.notify_all();
    }
};

TEST(WriteQueue, ALaneWritesAsManyGroupsAtOnceAsItHasWritersAndNoMore) {
    struct Case {
        int Writers;
        int Batches;
    };
    for (const Case c : {Case{1, 8}, Case{2, 8}, Case{4, 12}}) {
        SCOPED_TRACE(c.Writers);
        server::WriteQueue queue(100, c.Writers);
        HeldWriter writer;
        const server::WriteQueue::Writer write = [&](const auto& group) { writer(group); };
        std::vector<std::vector<server::ObservationRow>> batches;
        for (int i = 0; i < c.Batches; ++i)
            batches.push_back(BatchOf(std::string(static_cast<size_t>(i + 1), 'x')));
        std::vector<std::vector<server::InsertAnswer>> answers(batches.size());
        std::vector<std::thread> senders;
        for (size_t i = 0; i < batches.size(); ++i)
            senders.emplace_back([&, i] { answers[i] = queue.Submit("361580", batches[i], write); });
        // Every writer is taken while the others wait, however the batches were grouped.
        EXPECT_TRUE(writer.AwaitInFlight(c.Writers));
        writer.Release();
        for (auto& s : senders)
            s.join();
        EXPECT_EQ(writer.MostAtOnce, c.Writers);
        for (size_t i = 0; i < batches.size(); ++i) {
            ASSERT_EQ(answers[i].size(), 1u);
            EXPECT_TRUE(answers[i][0].Stored);
            EXPECT_EQ(answers[i][0].LatestAtTicks, static_cast<int64_t>(i + 1)) << "batch " << i;
        }
    }
}

}  // namespace
}  // namespace tommerly::testing
