// A process saving the price list over and over is killed at random moments, and the file is read back after
// every kill: it is always one whole list, the last one reported saved or the one after it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "app/storage/price_store.h"
#include "engine/platform/platform.h"
#include "support/forked_child.h"
#include "support/read_exactly.h"
#include "support/temp_dir.h"
#include "support/test_seed.h"

namespace tommerly::app {
namespace {

namespace fs = std::filesystem;

constexpr int Rounds = 20;
constexpr int MaxSavesBeforeKill = 30;

// Save number `seq`: its version names it, and its length varies, so a torn or mixed file cannot pass for a
// whole one.
core::PriceList Variant(int seq) {
    core::PriceList l;
    l.Id = "krasj";
    l.Version = std::to_string(seq);
    l.BasePriceExMva = core::Decimal(3'400'000 + seq);
    for (int i = 0; i < 1 + seq % 40; ++i) {
        core::TilvalgOption o;
        o.Id = "o" + std::to_string(i);
        o.GroupId = "g" + std::to_string(i % 3);
        o.LabelNo =
            "Tilvalg " + std::to_string(seq) + "." + std::to_string(i) + std::string(seq % 7 * 30, 'x');
        o.Kind = static_cast<core::PriceKind>(i % 3);
        o.Amount = core::Decimal::FromScaled(seq * 100 + i, 1);
        o.GuestVisible = i % 2 == 0;
        l.Options.push_back(std::move(o));
    }
    return l;
}

// The child: saves one list after another, reporting each save once it has returned.
[[noreturn]] void Saver(const std::string& folder, int start, int fd) {
    engine::Platform platform;
    platform.Log.SetPrinting(false);
    platform.DataFolder = folder;
    for (int seq = start;; ++seq) {
        const PriceSaveResult r = PriceStore::SavePrices(platform, Variant(seq));
        const int32_t report = r.Saved ? seq : -1;
        if (::write(fd, &report, sizeof report) != sizeof report || !r.Saved) ::_exit(1);
    }
}

bool ReadReport(int fd, int32_t& seq) {
    return testing::ReadExactly(fd, &seq, sizeof seq);
}

TEST(PriceCrash, KilledSavesNeverLeaveAHalfWrittenList) {
    testing::TempDir dir;
    engine::Platform platform;
    platform.Log.SetPrinting(false);
    platform.DataFolder = dir.Path();
    const std::string path = PriceStore::EditedPath(platform);
    ASSERT_TRUE(PriceStore::SavePrices(platform, Variant(0)).Saved);

    // The seed decides how many saves come before each kill and how long after; the moment the kill lands
    // also depends on the scheduler.
    const uint32_t seed = testing::TestSeed(20261224);
    SCOPED_TRACE(testing::ReplayNote(seed));
    std::mt19937 rng(seed);

    int onDisk = 0;  // the save the file held after the last kill
    int reported = 0;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        testing::ForkedChild saver([&](int fd) { Saver(dir.Path(), onDisk + 1, fd); });
        ASSERT_TRUE(saver.Started());
        const int from = saver.ReadFd();

        // Let it get a random way in, then kill it in the middle of whatever it is doing.
        const int before = std::uniform_int_distribution<int>(0, MaxSavesBeforeKill)(rng);
        int lastSaved = onDisk;
        int32_t seq = 0;
        for (int i = 0; i < before && ReadReport(from, seq); ++i)
            lastSaved = seq;
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 2000)(rng)));
        const bool killed = saver.Kill();
        while (ReadReport(from, seq))
            lastSaved = seq;
        ASSERT_TRUE(killed) << "the saver ended by itself";
        ASSERT_NE(lastSaved, -1) << "a save failed";
        reported += lastSaved - onDisk;

        // The file is the last reported list whole, or the one whose rename landed just before the kill.
        std::string text;
        ASSERT_TRUE(fs::exists(path)) << "the list is gone";
        const auto size = fs::file_size(path);
        text.resize(size);
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fread(text.data(), 1, size, f), size);
        std::fclose(f);
        std::string error;
        const std::optional<core::PriceList> list = PriceStore::Parse(text, error);
        ASSERT_TRUE(list) << "a half-written list: " << error;
        const int held = std::stoi(list->Version);
        ASSERT_TRUE(held == lastSaved || held == lastSaved + 1)
            << "holds save " << held << "; the last one reported was " << lastSaved;
        ASSERT_EQ(text, PriceStore::ToJson(Variant(held)));

        // What the next start reads is that same list, whatever temporary file the kill left.
        const std::optional<core::PriceList> loaded = PriceStore::LoadPrices(platform);
        ASSERT_TRUE(loaded);
        ASSERT_EQ(loaded->Version, list->Version);
        onDisk = held;
    }
    EXPECT_GT(reported, 0) << "no saver got as far as one save";

    // An ordinary save afterwards leaves no temporary file behind.
    ASSERT_TRUE(PriceStore::SavePrices(platform, Variant(onDisk + 1)).Saved);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

}  // namespace
}  // namespace tommerly::app
