/*
 * Exercises the outbox, a queue of entries waiting to be sent, from adding an entry to purging it.
 * Time reaches the box only through the clock function given to its constructor, so each test
 * decides the creation times that later fix the sending order. Entries come in through Enqueue or
 * Restore, are handed out by Next, and change state through MarkFailed and MarkSent. The id is the
 * key throughout: a second arrival with the same id leaves the stored entry as it was.
 */
#include "core/storage/outbox.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tommerly::core {
namespace {

DateTimeOffset Utc(int h, int m = 0) {
    return DateTimeOffset::FromParts(2026, 5, 4, h, m, 0, TimeSpan::Zero());
}

// A clock the test moves by hand.
struct ManualClock {
    DateTimeOffset now = Utc(8);
    Outbox::Clock Fn() {
        // The lambda holds a pointer to this clock, so a changed `now` shows at the next call. The
        // clock must outlive the box, which is why tests declare it first.
        return [this] { return now; };
    }
};

TEST(Outbox, EnqueueIsIdempotentById) {
    ManualClock clock;
    Outbox box(clock.Fn());
    const OutboxEntry& first = box.Enqueue("a1", "observation", "{\"v\":1}", "361580", "v1");
    EXPECT_EQ(first.CreatedAt, Utc(8));
    EXPECT_EQ(first.State, SendState::Pending);
    EXPECT_EQ(first.Attempts, 0);
    EXPECT_FALSE(first.LastError.has_value());
    clock.now = Utc(9);
    // Every argument but the id differs here, and the clock has moved on an hour, so the checks
    // below show that nothing of the second call is stored.
    const OutboxEntry& again = box.Enqueue("a1", "observation", "{\"v\":2}", "other", std::nullopt);
    ASSERT_EQ(box.Entries().size(), 1u);
    EXPECT_EQ(again.Payload, "{\"v\":1}");
    EXPECT_EQ(again.CreatedAt, Utc(8));
    EXPECT_EQ(again.ProjectId, "361580");
    // Ids compare exactly: another letter case is another entry.
    box.Enqueue("A1", "observation", "x", std::nullopt, std::nullopt);
    EXPECT_EQ(box.Entries().size(), 2u);
}

TEST(Outbox, RefusesMissingIdsAndMissingClock) {
    Outbox box([] { return Utc(8); });
    // Blank counts as missing, and the no-break space U+00A0 is blank too.
    for (const char* id : {"", "   ", "\t\u00A0"}) {
        try {
            box.Enqueue(id, "observation", "x", std::nullopt, std::nullopt);
            // Reached only when Enqueue returns normally; the loop then goes on to the remaining
            // ids.
            ADD_FAILURE() << "no error for '" << id << "'";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "entries need a device-generated id");
        }
    }
    EXPECT_TRUE(box.Entries().empty());
    EXPECT_THROW(Outbox(Outbox::Clock{}), std::invalid_argument);
}

TEST(Outbox, RestoreKeepsTheFirstEntryReadAndItsState) {
    Outbox box([] { return Utc(8); });
    OutboxEntry e;
    e.Id = "b2";
    e.Payload = "first";
    e.State = SendState::Failed;
    e.Attempts = 3;
    e.LastError = "timeout";
    e.CreatedAt = Utc(6);
    box.Restore(e);
    e.Payload = "second";
    box.Restore(e);
    OutboxEntry blank;
    // Restore passes over a blank id silently, where Enqueue throws.
    blank.Id = " ";
    box.Restore(blank);
    ASSERT_EQ(box.Entries().size(), 1u);
    EXPECT_EQ(box.Entries()[0].Payload, "first");
    EXPECT_EQ(box.Entries()[0].State, SendState::Failed);
    EXPECT_EQ(box.Entries()[0].Attempts, 3);
    EXPECT_EQ(box.Entries()[0].CreatedAt, Utc(6));
    // Enqueue after a restore of the same id keeps the restored entry.
    EXPECT_EQ(box.Enqueue("b2", "observation", "new", std::nullopt, std::nullopt).Payload, "first");
}

TEST(Outbox, NextTakesTheOldestUnsentInstantsInStableOrder) {
    ManualClock clock;
    Outbox box(clock.Fn());
    clock.now = Utc(10);
    box.Enqueue("ten", "observation", "", std::nullopt, std::nullopt);
    clock.now = Utc(9);
    box.Enqueue("nine-a", "observation", "", std::nullopt, std::nullopt);
    // The same instant written at another offset.
    clock.now = DateTimeOffset::FromParts(2026, 5, 4, 11, 0, 0, TimeSpan::FromHours(2));
    // 11:00 at +02:00 is 09:00 UTC, the same instant as "nine-a", so only the order of insertion
    // can separate the two.
    box.Enqueue("nine-b", "observation", "", std::nullopt, std::nullopt);
    clock.now = Utc(7);
    box.Enqueue("sent", "observation", "", std::nullopt, std::nullopt);
    box.MarkSent("sent");

    // "sent" is the oldest at 07:00 but no longer counts, and "ten" comes last although it was
    // added first.
    const auto two = box.Next(2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].Id, "nine-a");
    EXPECT_EQ(two[1].Id, "nine-b");
    EXPECT_EQ(box.Next(10).size(), 3u);
    EXPECT_TRUE(box.Next(0).empty());
    EXPECT_TRUE(box.Next(-1).empty());
    // A snapshot: marking afterwards does not change what was handed out.
    box.MarkFailed("nine-a", "boom");
    EXPECT_EQ(two[0].State, SendState::Pending);
}

TEST(Outbox, FailuresCountAttemptsAndSentClearsTheError) {
    Outbox box([] { return Utc(8); });
    box.Enqueue("c3", "observation", "", std::nullopt, std::nullopt);
    box.Enqueue("d4", "observation", "", std::nullopt, std::nullopt);
    EXPECT_EQ(box.StatusLineNo(), "Ikke sendt: 2");
    box.MarkFailed("c3", "first");
    box.MarkFailed("c3", "second");
    // Marking an unknown id neither throws nor adds an entry.
    box.MarkFailed("missing", "ignored");
    box.MarkSent("missing");
    const OutboxEntry& c3 = box.Entries()[0];
    EXPECT_EQ(c3.State, SendState::Failed);
    EXPECT_EQ(c3.Attempts, 2);
    EXPECT_EQ(c3.LastError, "second");
    EXPECT_EQ(box.PendingCount(), 2);  // failed entries are still unsent
    box.MarkSent("c3");
    EXPECT_EQ(box.Entries()[0].State, SendState::Sent);
    // Sending clears the error but keeps the count of failed attempts.
    EXPECT_EQ(box.Entries()[0].Attempts, 2);
    EXPECT_FALSE(box.Entries()[0].LastError.has_value());
    EXPECT_EQ(box.StatusLineNo(), "Ikke sendt: 1");
    box.MarkSent("d4");
    EXPECT_EQ(box.StatusLineNo(), "Alt er sendt");
    box.Enqueue("e5", "observation", "", std::nullopt, std::nullopt);
    // Purge drops the sent "c3" and "d4" and keeps the pending "e5".
    box.Purge();
    ASSERT_EQ(box.Entries().size(), 1u);
    EXPECT_EQ(box.Entries()[0].Id, "e5");
}

TEST(Outbox, BackoffDoublesFromFourSecondsUpToFiveMinutes) {
    // The wait is 4 s doubled for each attempt after the first: attempt 7 gives 4 × 64 = 256, and
    // attempt 8 would give 512 but is held at 300. Zero and negative counts give no wait, and the
    // largest int must reach the cap without overflowing.
    const std::pair<int, int> cases[] = {{-3, 0}, {0, 0},   {1, 4},   {2, 8},   {3, 16},   {4, 32},
                                         {5, 64}, {6, 128}, {7, 256}, {8, 300}, {50, 300}, {INT32_MAX, 300}};
    for (const auto& [attempts, seconds] : cases)
        EXPECT_EQ(Outbox::BackoffSeconds(attempts), seconds) << attempts;
}

}  // namespace
}  // namespace tommerly::core
