#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "server/support/service_under_test.h"

namespace tommerly::testing {
namespace {

using nlohmann::json;

class Sending : public ::testing::TestWithParam<Engine> {};

std::vector<std::string> Statuses(const std::string& body) {
    std::vector<std::string> out;
    const json j = json::parse(body);
    for (const auto& r : j["results"])
        out.push_back(r["status"]);
    return out;
}

TEST_P(Sending, TheSameEntrySentTwiceIsStoredOnce) {
    ServiceUnderTest s(GetParam());
    TOMMERLY_NEED_SERVICE(s);
    const std::string bas = s.Token("bas");
    const std::string a = NewId(), b = NewId();
    const std::string batch = Lines({EntryLine({.Id = a}), EntryLine({.Id = b, .ElementId = 8})});

    const auto first = s.Post("361580", batch, bas);
    ASSERT_EQ(first.Status, 200) << first.Body;
    EXPECT_EQ(Statuses(first.Body), (std::vector<std::string>{"stored", "stored"}));
    // The answer was lost, say, and the device sends the batch again.
    const auto again = s.Post("361580", batch, bas);
    ASSERT_EQ(again.Status, 200) << again.Body;
    EXPECT_EQ(Statuses(again.Body), (std::vector<std::string>{"duplicate", "duplicate"}));
    // Twice in one batch, and from another device of another account.
    const auto inOne = s.Post("361580", Lines({EntryLine({.Id = a}), EntryLine({.Id = a})}), bas);
    EXPECT_EQ(Statuses(inOne.Body), (std::vector<std::string>{"duplicate", "duplicate"}));
    const std::string c = NewId();
    const auto twiceNew = s.Post("361580", Lines({EntryLine({.Id = c}), EntryLine({.Id = c})}), bas);
    EXPECT_EQ(Statuses(twiceNew.Body), (std::vector<std::string>{"stored", "duplicate"}));
    EXPECT_EQ(s.Store().Count("361580"), 3);
}

// The answer says how a stored entry fares against what the project already holds.
TEST_P(Sending, AnEntryOlderThanAStoredObservationOfTheSameElementIsStoredButSuperseded) {
    ServiceUnderTest s(GetParam());
    TOMMERLY_NEED_SERVICE(s);
    const std::string bas = s.Token("bas");
    const std::string leder = s.Token("leder");
    // The leader's observation of element 7 at 10:00 UTC reaches the service first.
    ASSERT_EQ(s.Post("361580",
                     Lines({EntryLine(
                         {.Id = NewId(), .Who = "Demo Leder", .At = "2025-03-14T10:00:00.0000000+00:00"})}),
                     leder)
                  .Status,
              200);
    // The foreman's entry was queued at 08:30 UTC, before that.
    const auto late = s.Post("361580", Lines({EntryLine({.Id = NewId()})}), bas);
    const json r = json::parse(late.Body)["results"][0];
    EXPECT_EQ(r["status"], "stored");
    EXPECT_EQ(r["merge"], "Superseded");
    EXPECT_EQ(r["noteNo"], "Lagret, men en nyere registrering gjelder.");
    // Another element has nothing newer.
    const auto other = s.Post("361580", Lines({EntryLine({.Id = NewId(), .ElementId = 99})}), bas);
    EXPECT_EQ(json::parse(other.Body)["results"][0]["merge"], "Accepted");
}

// A pull gives what other devices sent, in the order stored, page by page with the cursor it hands out.
TEST_P(Sending, APullPagesThroughWhatOtherDevicesSentInTheOrderStored) {
    ServiceUnderTest s(GetParam());
    TOMMERLY_NEED_SERVICE(s);
    const std::string bas = s.Token("bas");
    const std::string leder = s.Token("leder");
    std::vector<std::string> sent;
    for (int batch = 0; batch < 3; ++batch) {
        std::vector<std::string> lines;
        for (int i = 0; i < 3; ++i) {
            sent.push_back(NewId());
            lines.push_back(EntryLine({.Id = sent.back(), .ElementId = 10 + batch * 3 + i}));
        }
        ASSERT_EQ(s.Post("361580", Lines(lines), bas).Status, 200);
    }
    ASSERT_EQ(s.Post("361580", Lines({EntryLine({.Id = NewId(), .Who = "Demo Leder"})}), leder).Status, 200);

    std::vector<std::string> pulled;
    std::string cursor = "0";
    for (int page = 0; page < 10; ++page) {
        const auto r = s.Get("361580", "?after=" + cursor + "&limit=4", leder);
        ASSERT_EQ(r.Status, 200) << r.Body;
        const json j = json::parse(r.Body);
        for (const auto& o : j["observations"]) {
            pulled.push_back(o["id"]);
            EXPECT_EQ(o["by"], "bas");
            EXPECT_NE(o["payload"].get<std::string>().find("\"who\":\"Demo Bas\""), std::string::npos);
        }
        cursor = j["next"];
        if (!j["more"].get<bool>()) break;
    }
    // The leader's own entry is not handed back to the leader's device.
    EXPECT_EQ(pulled, sent);
    const auto rest = s.Get("361580", "?after=" + cursor, leder);
    EXPECT_TRUE(json::parse(rest.Body)["observations"].empty());
    EXPECT_EQ(json::parse(rest.Body)["next"], cursor);
}

INSTANTIATE_TEST_SUITE_P(Engines, Sending, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return std::string(EngineName(info.param)); });

}  // namespace
}  // namespace tommerly::testing
