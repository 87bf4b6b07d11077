// The app's client of the service against a small stand-in that answers as the organisation API does.
#include "app/account/account_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/account/device_account.h"
#include "app/account/pending_sign_outs.h"
#include "app/account/project_list.h"
#include "app/account/sha256_hex.h"
#include "app/support/org_stand_in.h"
#include "app/sync/sync_settings.h"
#include "engine/platform/platform.h"
#include "support/temp_dir.h"

namespace tommerly::app {
namespace {

using nlohmann::json;

using testing::OrgStandIn;
constexpr const char* Code = OrgStandIn::Code;
constexpr const char* Token = OrgStandIn::Token;

struct AccountServiceTest : ::testing::Test {
    testing::TempDir dir;
    engine::Platform platform;
    std::vector<std::string> log;
    engine::Subscription listening;

    AccountServiceTest() {
        platform.Log.SetPrinting(false);
        platform.DataFolder = dir.Path();
        listening = platform.Log.Listen(
            [this](const std::string& m, const std::string&, engine::LogLevel) { log.push_back(m); });
    }
    // Polls until every request has been answered (a bound only so that a broken run ends).
    static void Settle(AccountService& s) {
        for (int i = 0; i < 2000 && s.Busy(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            s.Poll();
        }
        ASSERT_FALSE(s.Busy());
    }
    std::optional<std::string> SignIn(AccountService& s, const std::string& typed) {
        std::optional<std::string> outcome = "not ended";
        auto sub = s.SignInEnded.Subscribe([&](const std::optional<std::string>& r) { outcome = r; });
        s.SignIn(typed);
        Settle(s);
        return outcome;
    }
};

// The typed code (in any case, with spaces) signs the device in once; the token is kept in the data
// folder for this user alone, never in the log, and the service's address alone is enough afterwards.
TEST_F(AccountServiceTest, SignsInOnceAndKeepsTheTokenPrivately) {
    OrgStandIn service;
    {
        AccountService s(platform, service.Url());
        EXPECT_FALSE(s.SignedIn());
        EXPECT_EQ(SignIn(s, "7k2m qx9t 4hbr 8wce n3pa vd"), std::nullopt);
        ASSERT_TRUE(s.SignedIn());
        EXPECT_EQ(s.Account()->Name, "Kari Nordmann");
        // The sign-in asks for the list at once.
        ASSERT_EQ(s.Projects().size(), 1u);
        EXPECT_EQ(s.Projects()[0].Name, "Fjellveien 7");
    }
    struct stat st {};
    ASSERT_EQ(::stat(DeviceAccount::FilePath(platform).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (const std::string& line : log) {
        EXPECT_EQ(line.find(Token), std::string::npos) << line;
        EXPECT_EQ(line.find("7K2M"), std::string::npos) << line;
    }

    // A later start: signed in from the device's file, and --sync URL alone sends with its token.
    AccountService again(platform, service.Url() + "/");
    EXPECT_TRUE(again.SignedIn());
    const auto sync = SyncSettings::Resolve(platform, service.Url(), std::nullopt);
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->Token, Token);
    // Another service is never handed this one's token.
    EXPECT_FALSE(SyncSettings::Resolve(platform, std::string("http://127.0.0.1:1"), std::nullopt));
    EXPECT_FALSE(AccountService(platform, std::string("http://127.0.0.1:1")).SignedIn());
    // The old pair still works as it did.
    const auto pair = SyncSettings::Resolve(platform, service.Url(), std::string("other.token"));
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->Token, "other.token");
}

// A refused sign-in shows the service's sentence; no answer shows that the service is out of reach; either
// way nothing is stored.
TEST_F(AccountServiceTest, ARefusedSignInSaysWhyAndKeepsNothing) {
    OrgStandIn service;
    struct Case {
        const char* typed;
        bool serviceUp;
        std::string sentence;
    } cases[] = {
        {"AAAA-BBBB", true, "Ukjent invitasjonskode."},
        {"USED-USED-USED-USED-USED-USED-00", true, "Invitasjonen er allerede brukt."},
        {Code, false, AccountService::NoServiceNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (!c.serviceUp) service.Stop();
        AccountService s(platform, service.Url());
        EXPECT_EQ(SignIn(s, c.typed), c.sentence);
        EXPECT_FALSE(s.SignedIn());
        EXPECT_FALSE(std::filesystem::exists(DeviceAccount::FilePath(platform)));
    }
}

// The list comes from the service and is kept; with the service out of reach the kept list is shown and
// said to be the kept one.
TEST_F(AccountServiceTest, TheKeptListStandsInWhenTheServiceCannotBeReached) {
    OrgStandIn service;
    {
        AccountService s(platform, service.Url());
        ASSERT_EQ(SignIn(s, Code), std::nullopt);
        EXPECT_FALSE(s.Offline());
    }
    service.Stop();
    AccountService s(platform, service.Url());
    ASSERT_EQ(s.Projects().size(), 1u);  // at once, from the device
    bool changed = false;
    auto sub = s.ProjectsChanged.Subscribe([&] { changed = true; });
    s.Refresh();
    Settle(s);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(s.Offline());
    ASSERT_EQ(s.Projects().size(), 1u);
    EXPECT_EQ(s.Projects()[0].Id, "fjell-7");
    ASSERT_TRUE(s.Projects()[0].Published);
    EXPECT_EQ(s.Projects()[0].Published->Files.size(), 2u);
}

// Downloads over HTTP: a good package is kept once; a corrupted or cut-off newer one is kept out with its
// sentence, and the one before still opens.
TEST_F(AccountServiceTest, DownloadsAreCheckedWholeBeforeTheyReplaceTheKeptOne) {
    OrgStandIn service;
    AccountService s(platform, service.Url());
    ASSERT_EQ(SignIn(s, Code), std::nullopt);
    std::vector<std::optional<std::string>> ended;
    auto sub = s.PackageEnded.Subscribe(
        [&](const std::string&, const std::optional<std::string>& why) { ended.push_back(why); });
    s.Fetch(s.Projects()[0]);
    Settle(s);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], std::nullopt);
    ASSERT_TRUE(s.Cache().Current("fjell-7"));
    EXPECT_EQ(s.Cache().Current("fjell-7")->Version, "1");

    struct Case {
        const char* what;
        bool corrupt, cutOff;
        const char* says;
    } cases[] = {
        {"wrong hash", true, false, "model.glb stemmer ikke med sjekksummen"},
        {"cut off", false, true, AccountService::NoServiceNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service.Version = std::string("2-") + c.what;
        s.Refresh();
        Settle(s);
        service.Corrupt = c.corrupt;
        service.CutOff = c.cutOff;
        ended.clear();
        s.Fetch(s.Projects()[0]);
        Settle(s);
        ASSERT_EQ(ended.size(), 1u);
        ASSERT_TRUE(ended[0]);
        EXPECT_NE(ended[0]->find(c.says), std::string::npos) << *ended[0];
        EXPECT_NE(ended[0]->find("forrige"), std::string::npos) << *ended[0];
        EXPECT_EQ(s.Cache().Current("fjell-7")->Version, "1");
        service.Corrupt = false;
        service.CutOff = false;
    }
}

// A guest's device (signed in nowhere) redeems a link and downloads the house's model with the guest's
// token, checked whole as a project's package is: a wrong hash or a cut-off download keeps nothing and says
// why, a house with nothing published says that, and the whole model is kept apart from any project and
// not fetched again. The guest's token is in no log line.
TEST_F(AccountServiceTest, TheGuestsModelIsCheckedWholeAndKeptApart) {
    OrgStandIn service;
    AccountService s(platform, service.Url());
    ASSERT_FALSE(s.SignedIn());
    std::optional<GuestVisitOutcome> visit;
    auto redeemed = s.GuestRedeemed.Subscribe([&](const GuestVisitOutcome& v) { visit = v; });
    std::vector<std::optional<std::string>> ended;
    auto sub =
        s.GuestModelEnded.Subscribe([&](const std::string& house, const std::optional<std::string>& why) {
            EXPECT_EQ(house, "fjell-hus");
            ended.push_back(why);
        });
    const std::string key = AccountService::GuestModelKey("fjell-hus");

    struct Case {
        const char* what;
        bool corrupt, cutOff, unpublished;
        const char* says;
    } cases[] = {
        {"wrong hash", true, false, false, "model.glb stemmer ikke med sjekksummen"},
        {"cut off", false, true, false, AccountService::NoServiceNo},
        {"nothing published", false, false, true, AccountService::NoGuestModelNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service.Corrupt = c.corrupt;
        service.CutOff = c.cutOff;
        service.Version = c.unpublished ? "" : "1";
        visit.reset();
        ended.clear();
        s.Redeem(OrgStandIn::GuestCode);
        Settle(s);
        ASSERT_TRUE(visit && !visit->RefusalNo);
        EXPECT_EQ(visit->Model.has_value(), !c.unpublished);
        s.FetchGuestModel(*visit);
        Settle(s);
        ASSERT_EQ(ended.size(), 1u);
        ASSERT_TRUE(ended[0]);
        EXPECT_NE(ended[0]->find(c.says), std::string::npos) << *ended[0];
        EXPECT_FALSE(s.Cache().Current(key));
        EXPECT_FALSE(s.GuestModelFolder("fjell-hus"));
    }

    service.Corrupt = false;
    service.CutOff = false;
    service.Version = "1";
    const int before = service.GuestFileRequests;
    ended.clear();
    s.Redeem(OrgStandIn::GuestCode);
    Settle(s);
    ASSERT_TRUE(visit && visit->Model);
    s.FetchGuestModel(*visit);
    Settle(s);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], std::nullopt);
    EXPECT_EQ(service.GuestFileRequests - before, 2);
    const auto kept = s.Cache().Current(key);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Version, "1");
    ASSERT_TRUE(s.GuestModelFolder("fjell-hus"));
    EXPECT_EQ(*s.GuestModelFolder("fjell-hus"), kept->FolderPath);
    EXPECT_FALSE(s.Cache().Current(OrgStandIn::ProjectId));
    // Kept: the next visit opens it from the device.
    s.FetchGuestModel(*visit);
    Settle(s);
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[1], std::nullopt);
    EXPECT_EQ(service.GuestFileRequests - before, 2);
    for (const std::string& line : log)
        EXPECT_EQ(line.find(OrgStandIn::GuestToken), std::string::npos) << line;
}

// Signing out asks the service to revoke the token. While the service does not take it (an error answer,
// or no answer at all) the revoke is kept on the device, for this user alone, and sent at the next start
// once the service answers; the token is in no log line on the way.
TEST_F(AccountServiceTest, SigningOutRevokesTheTokenAtTheServiceOrKeepsTheRevokeUntilItDoes) {
    struct Case {
        const char* name;
        int answer;  // the service's answer to the sign-out; 0: the service is gone
        bool revokedAtOnce;
    } cases[] = {{"the service revokes it", 204, true},
                 {"the service fails", 503, false},
                 {"the service is out of reach", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        OrgStandIn service;
        service.SignOutStatus = c.answer == 0 ? 204 : c.answer;
        {
            AccountService s(platform, service.Url());
            ASSERT_EQ(SignIn(s, Code), std::nullopt);
            if (c.answer == 0) service.Stop();
            ASSERT_TRUE(s.SignOut());
            EXPECT_FALSE(s.SignedIn());
            Settle(s);
        }
        EXPECT_FALSE(std::filesystem::exists(DeviceAccount::FilePath(platform)));
        EXPECT_EQ(service.Revoked, c.revokedAtOnce ? 1 : 0);
        const auto waiting = PendingSignOuts::Load(platform);
        if (c.revokedAtOnce) {
            EXPECT_TRUE(waiting.empty());
            EXPECT_FALSE(std::filesystem::exists(PendingSignOuts::FilePath(platform)));
        } else {
            ASSERT_EQ(waiting.size(), 1u);
            EXPECT_EQ(waiting[0], (PendingSignOut{service.Url(), Token, "arbeider-2"}));
            struct stat st {};
            ASSERT_EQ(::stat(PendingSignOuts::FilePath(platform).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
        if (c.answer == 503) {
            // The service answers again: the next start sends the revoke, and it leaves the device.
            service.SignOutStatus = 204;
            AccountService later(platform, service.Url());
            Settle(later);
            EXPECT_EQ(service.Revoked, 1);
            EXPECT_TRUE(PendingSignOuts::Load(platform).empty());
            // Sent once: a further start has nothing to send.
            const int asked = service.SignOutRequests;
            AccountService again(platform, service.Url());
            Settle(again);
            EXPECT_EQ(service.SignOutRequests, asked);
        }
        for (const std::string& line : log)
            EXPECT_EQ(line.find(Token), std::string::npos) << line;
        (void)PendingSignOuts::Remove(platform, Token);
    }
}

// A revoke the service no longer knows (401: an earlier one went through but its answer was lost) leaves
// the device as a confirmed one does; the list keeps each token once and the others when one goes.
TEST_F(AccountServiceTest, ARevokeTheServiceNoLongerKnowsLeavesTheDevice) {
    OrgStandIn service;
    service.Revoked = 1;  // the token is already unknown there
    const PendingSignOut elsewhere{"http://127.0.0.1:1", "other.token-123", "konto-annen"};
    const PendingSignOut here{service.Url(), Token, "arbeider-2"};
    ASSERT_TRUE(PendingSignOuts::Add(platform, elsewhere));
    ASSERT_TRUE(PendingSignOuts::Add(platform, here));
    ASSERT_TRUE(PendingSignOuts::Add(platform, here));
    ASSERT_EQ(PendingSignOuts::Load(platform).size(), 2u);
    AccountService s(platform, service.Url());
    Settle(s);
    EXPECT_EQ(service.SignOutRequests, 1);
    EXPECT_EQ(PendingSignOuts::Load(platform), std::vector<PendingSignOut>{elsewhere});
}

}  // namespace
}  // namespace tommerly::app
