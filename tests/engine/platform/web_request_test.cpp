#include "engine/platform/web_request.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/temp_dir.h"

namespace tommerly::engine {
namespace {

// Requests are stepped: the read happens when the test says, and the request reports it at its next poll.
bool Finish(TaskRunner& tasks, WebRequest& r) {
    r.Send();
    if (r.IsDone()) return false;  // nothing can be done before the read has run
    tasks.RunPending();
    return r.IsDone();
}

TEST(WebRequest, ReadsSmallFilesAndMapsLargeOnes) {
    testing::TempDir dir;
    dir.Write("small.txt", std::string("æøå\n"));
    std::string big(3 << 20, 'x');
    big[12345] = 'y';
    dir.Write("big.bin", big);

    TaskRunner tasks(TaskRunner::Mode::Stepped);
    WebRequest small(tasks, "file://" + dir.File("small.txt"));
    ASSERT_TRUE(Finish(tasks, small));
    ASSERT_TRUE(small.Succeeded()) << small.Error();
    EXPECT_FALSE(small.Body().IsMapped());
    const auto text = small.TakeData();
    EXPECT_EQ(std::string(text.begin(), text.end()), "æøå\n");

    WebRequest large(tasks, "file://" + dir.File("big.bin"));
    ASSERT_TRUE(Finish(tasks, large));
    ASSERT_TRUE(large.Succeeded()) << large.Error();
    EXPECT_TRUE(large.Body().IsMapped());
    Bytes body = large.TakeBody();
    ASSERT_EQ(body.size(), big.size());
    EXPECT_EQ(body.data()[12345], 'y');
    // Pages let go of come back from the file as they were, whatever range is named.
    body.DropPages(100, 1 << 20);
    body.DropPages(big.size() - 5000, 1 << 20);
    body.DropPages(big.size() + 4096, 10);
    EXPECT_TRUE(std::equal(big.begin(), big.end(), reinterpret_cast<const char*>(body.data())));
    const auto copy = body.TakeVector();
    EXPECT_EQ(copy.size(), big.size());
    EXPECT_TRUE(body.empty()) << "taking the vector gives the mapping up";
}

TEST(WebRequest, FailuresCarryAReason) {
    testing::TempDir dir;
    for (const std::string& url : {"file://" + dir.File("missing.glb"), "file://" + dir.Path(),
                                   std::string("https://example.invalid/model.glb")}) {
        TaskRunner tasks(TaskRunner::Mode::Stepped);
        WebRequest r(tasks, url);
        ASSERT_TRUE(Finish(tasks, r)) << url;
        EXPECT_FALSE(r.Succeeded()) << url;
        EXPECT_FALSE(r.Error().empty()) << url;
        EXPECT_TRUE(r.Body().empty()) << url;
    }
}

}  // namespace
}  // namespace tommerly::engine
