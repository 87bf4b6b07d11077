/*
 * Pins down how an event treats changes to its handlers: those made by a handler during a raise,
 * and those that follow from the lifetime of a Subscription, which may end before or after its
 * event.
 */
#include "engine/scene/event.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tommerly::engine {
namespace {

TEST(Event, HandlersMayUnsubscribeAndSubscribeWhileRaised) {
    Event<int> e;
    std::vector<int> seen;
    Subscription second;
    std::optional<Subscription> late;
    auto first = e.Subscribe([&](int v) {
        seen.push_back(v);
        second.Reset();  // the next handler must not run any more
        if (!late) late = e.Subscribe([&](int w) { seen.push_back(100 + w); });
    });
    second = e.Subscribe([&](int v) { seen.push_back(-v); });
    e.Raise(1);
    EXPECT_EQ(seen, (std::vector<int>{1}));
    e.Raise(2);
    // The handler added during the first raise was not called in it and first runs here, giving
    // 102. The removed one would have added -1 and -2.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 102}));
}

TEST(Event, SubscriptionEndsWithItsOwnerAndMayOutliveTheEvent) {
    int calls = 0;
    Subscription keep;
    {
        Event<> e;
        {
            auto s = e.Subscribe([&] { ++calls; });
            e.Raise();
        }
        e.Raise();
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(e.HasSubscribers());
        keep = e.Subscribe([&] { ++calls; });
    }
    keep.Reset();  // the event is gone; this must be harmless
}

}  // namespace
}  // namespace tommerly::engine
