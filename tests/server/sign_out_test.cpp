#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "server/access/devices.h"
#include "server/storage/postgres_store.h"
#include "server/storage/sqlite_store.h"
#include "server/support/service_under_test.h"

namespace tommerly::testing {
namespace {

class SignOut : public ::testing::TestWithParam<Engine> {};

// The addresses a device token opens, each asked with `token`; the statuses in the same order.
std::vector<int> Statuses(ServiceUnderTest& s, const std::string& token) {
    return {
        s.Call("GET", "/v1/me", "", token).Status,
        s.Call("GET", "/v1/me/projects", "", token).Status,
        s.Call("GET", "/v1/me/showhouses", "", token).Status,
        s.Call("GET", "/v1/projects/361580/versions/v1/files/elements.json", "", token).Status,
        s.Get("361580", "", token).Status,
        s.Post("361580", Lines({EntryLine({.Id = NewId()})}), token).Status,
    };
}

// A signed-out token is refused by every address, sync included, also by a service opened on the same
// database afterwards; the account's other devices and what the signed-out one sent stay.
TEST_P(SignOut, TheRevokedTokenIsRefusedEverywhereAndForGood) {
    ServiceUnderTest s(GetParam());
    TOMMERLY_NEED_SERVICE(s);
    const std::string leaving = s.Token("bas");
    const std::string otherDevice = s.Token("bas");
    const std::string leader = s.Token("leder");
    ASSERT_FALSE(leaving.empty() || otherDevice.empty() || leader.empty());

    const std::vector<int> open{200, 200, 200, 200, 200, 200};
    ASSERT_EQ(Statuses(s, leaving), open);
    const std::string sentBefore = NewId();
    const auto sent = s.Post("361580", Lines({EntryLine({.Id = sentBefore})}), leaving);
    ASSERT_EQ(sent.Status, 200);
    ASSERT_NE(sent.Body.find("\"stored\""), std::string::npos) << sent.Body;

    const auto out = s.Call("POST", "/v1/signout", "", leaving);
    EXPECT_EQ(out.Status, 204) << out.Body;
    EXPECT_TRUE(out.Body.empty()) << out.Body;

    EXPECT_EQ(Statuses(s, leaving), std::vector<int>(open.size(), 401));
    EXPECT_EQ(s.Call("POST", "/v1/signout", "", leaving).Status, 401);
    EXPECT_EQ(Statuses(s, otherDevice), open);
    // The verdict sent before signing out still reaches the others.
    const auto pulled = s.Get("361580", "?limit=500", leader);
    ASSERT_EQ(pulled.Status, 200);
    EXPECT_NE(pulled.Body.find(sentBefore), std::string::npos) << pulled.Body;

    // What was revoked is gone from the database itself, not from one process's memory.
    std::unique_ptr<server::Store> reopened;
    if (s.Cluster())
        reopened = std::make_unique<server::PostgresStore>(s.Cluster()->Url(), 1);
    else
        reopened = std::make_unique<server::SqliteStore>(s.Folder.File("sync.sqlite"));
    server::Devices devices(*reopened, s.Directory());
    EXPECT_FALSE(devices.Identify("Bearer " + leaving));
    EXPECT_TRUE(devices.Identify("Bearer " + otherDevice));
}

// Only the whole token ends a device's sign-in: each of these is refused and revokes nothing.
TEST_P(SignOut, NothingButTheWholeTokenSignsADeviceOut) {
    ServiceUnderTest s(GetParam());
    TOMMERLY_NEED_SERVICE(s);
    const std::string token = s.Token("leder");
    ASSERT_FALSE(token.empty());
    std::string wrongSecret = token;
    wrongSecret.back() = wrongSecret.back() == '0' ? '1' : '0';
    const std::string selectorOnly = token.substr(0, token.find('.'));

    const std::vector<std::optional<std::string>> refused{std::nullopt, std::string(), wrongSecret,
                                                          selectorOnly, selectorOnly + "."};
    for (const auto& t : refused) {
        const auto r = s.Call("POST", "/v1/signout", "", t);
        EXPECT_EQ(r.Status, 401) << t.value_or("(no header)") << ": " << r.Body;
    }
    EXPECT_EQ(s.Call("GET", "/v1/me", "", token).Status, 200);
    // A read of the address does not sign out either.
    EXPECT_EQ(s.Call("GET", "/v1/signout", "", token).Status, 404);
    EXPECT_EQ(s.Call("GET", "/v1/me", "", token).Status, 200);
}

INSTANTIATE_TEST_SUITE_P(Engines, SignOut, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return std::string(EngineName(info.param)); });

}  // namespace
}  // namespace tommerly::testing
