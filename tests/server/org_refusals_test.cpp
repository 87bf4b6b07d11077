#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "core/org/account_invite.h"
#include "core/org/guest_invite.h"
#include "core/org/role.h"
#include "server/org/org_service.h"
#include "server/support/service_under_test.h"
#include "support/glb_edit.h"

namespace tommerly::testing {
namespace {

using nlohmann::json;

class OrgRefusals : public ::testing::TestWithParam<Engine> {};

std::string Asset(const std::string& name) {
    std::ifstream in(std::string(TOMMERLY_ASSETS_DIR) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Field(const ServiceUnderTest::Reply& r, const char* name) {
    const json j = json::parse(r.Body, nullptr, false);
    return j.is_object() && j.contains(name) && j[name].is_string() ? j[name].get<std::string>() : "";
}

// Every refusal of the organisation's addresses over HTTP on the demo organisation: its status and its
// sentence, and that nothing was used up or stored by it.
TEST_P(OrgRefusals, EachRefusalHasItsStatusAndTheRulesSentence) {
    ServiceUnderTest s(GetParam());
    TOMMERLY_NEED_SERVICE(s);
    server::OrgService service(s.Store(), s.Org(), s.Directory());
    const std::string leder = s.Token("leder");
    const std::string arbeider = s.Token("arbeider");
    const std::string annen = s.Token("annen");  // a leader of the other firm
    ASSERT_FALSE(leder.empty() || arbeider.empty() || annen.empty());

    // An invitation used once, one that runs out, and two guest links to the show house.
    const auto used =
        service.InviteAccount("", "dev-firma", "", "Brukt Arbeider", "", core::Role::Arbeider, s.Now());
    const auto late =
        service.InviteAccount("", "dev-firma", "", "Sen Arbeider", "", core::Role::Arbeider, s.Now());
    ASSERT_TRUE(used.Result.Ok && late.Result.Ok) << used.Result.TextNo;
    const auto first = s.Call("POST", "/v1/signin", json{{"code", used.Code}}.dump(), std::nullopt);
    ASSERT_EQ(first.Status, 200) << first.Body;
    const auto guestLink = s.Call("POST", "/v1/showhouses/361580/guest-invites", "", leder);
    const auto lateLink = s.Call("POST", "/v1/showhouses/361580/guest-invites", "", leder);
    ASSERT_EQ(guestLink.Status, 200) << guestLink.Body;
    const std::string code = Field(guestLink, "code");
    EXPECT_NE(Field(guestLink, "link").find("/#gjest=" + code), std::string::npos) << guestLink.Body;
    const auto visit = s.Call("POST", "/v1/guest/redeem", json{{"code", code}}.dump(), std::nullopt);
    ASSERT_EQ(visit.Status, 200) << visit.Body;
    const std::string guest = Field(visit, "token");
    // The guest sees the options the firm shows guests, with their names and guest prices and nothing else.
    std::set<std::string> shown;
    const json priceList = json::parse(Asset("tilvalg.json"));
    for (const json& o : priceList["options"])
        if (o["guestVisible"] == true) shown.insert(o["id"].get<std::string>());
    std::set<std::string> seen;
    const json visitBody = json::parse(visit.Body);
    for (const json& o : visitBody["options"]) {
        seen.insert(o["id"].get<std::string>());
        EXPECT_EQ(o.size(), 3u) << o.dump();  // id, name, price
    }
    EXPECT_EQ(seen, shown) << visit.Body;
    EXPECT_LT(shown.size(), json::parse(Asset("tilvalg.json"))["options"].size());

    // A package that fails the load checks is refused and kept nowhere.
    std::string broken = Asset("elements.json");
    broken.replace(broken.find("\"Vegg_11_Yttervegg\""), 19, "\"Vegg_99_Borte\"");
    const auto refusedImport =
        service.Import("leder", "361580", "v2",
                       {{"model.glb", Asset("model.glb"), {}}, {"elements.json", broken, {}}}, s.Now());
    EXPECT_FALSE(refusedImport.Result.Ok);
    EXPECT_NE(refusedImport.Result.TextNo.find("er ikke knyttet til noe objekt i modellen"),
              std::string::npos)
        << refusedImport.Result.TextNo;

    const std::string usedUp = core::AccountInvite::ReasonNo(core::AccountInvite::RedeemResult::AlreadyUsed);
    const std::string gone = core::AccountInvite::ReasonNo(core::AccountInvite::RedeemResult::Expired);
    const std::string unknown = core::AccountInvite::ReasonNo(core::AccountInvite::RedeemResult::Unknown);
    const std::string linkUsed = core::GuestInvite::ReasonNo(core::GuestInvite::RedeemResult::AlreadyUsed);
    const std::string linkGone = core::GuestInvite::ReasonNo(core::GuestInvite::RedeemResult::Expired);
    const std::string files = "/v1/projects/361580/versions/v1/files/";
    struct Case {
        const char* What;
        std::string Method, Path, Body;
        std::optional<std::string> Token;
        int Status;
        std::string Error;   // a part of the answer's sentence; empty: any
        bool Later = false;  // asked with the service's clock eight days on
    };
    const std::vector<Case> cases{
        {"another firm's project", "GET", files + "model.glb", "", annen, 403, "ikke tilgang"},
        {"another firm's draft", "GET", "/v1/projects/361580/draft", "", annen, 403, "Bare prosjektleder"},
        {"a worker publishing", "POST", "/v1/projects/361580/draft/publish", R"({"reviewed":true})", arbeider,
         403, "Bare prosjektleder eller firmaet"},
        {"another firm's show house", "POST", "/v1/showhouses/361580/guest-invites", "", annen, 403,
         std::string(core::GuestInvite::IssueRefusedNo)},
        {"a used invitation", "POST", "/v1/signin", json{{"code", used.Code}}.dump(), std::nullopt, 410,
         usedUp},
        {"an unknown code", "POST", "/v1/signin", R"({"code":"0000-0000-0000-0000-0000-0000-00"})",
         std::nullopt, 404, unknown},
        {"an expired invitation", "POST", "/v1/signin", json{{"code", late.Code}}.dump(), std::nullopt, 410,
         gone, true},
        {"a guest code used as a sign-in", "POST", "/v1/signin", json{{"code", code}}.dump(), std::nullopt,
         404, unknown},
        {"a second guest redemption", "POST", "/v1/guest/redeem", json{{"code", code}}.dump(), std::nullopt,
         410, linkUsed},
        {"an expired guest link", "POST", "/v1/guest/redeem", json{{"code", Field(lateLink, "code")}}.dump(),
         std::nullopt, 410, linkGone, true},
        {"the guest reading the prices", "GET", files + "tilvalg.json", "", guest, 403, ""},
        {"the guest's session run out", "GET", files + "model.glb", "", guest, 403, "", true},
        {"a file name outside the three", "GET", files + "sync.sqlite", "", leder, 404, ""},
        {"a path as the file name", "GET", files + "..%2F..%2Fsync.sqlite", "", leder, 404, ""},
        {"a file under a file", "GET", files + "model.glb/x", "", leder, 404, ""},
        {"a version that failed the checks", "GET", "/v1/projects/361580/versions/v2/files/model.glb", "",
         leder, 404, ""},
        {"no draft after the refused import", "GET", "/v1/projects/361580/draft", "", leder, 404,
         "Ingen ny modell er importert."},
        {"an unknown project", "GET", "/v1/projects/nope/versions/v1/files/model.glb", "", leder, 404, ""},
        {"no token", "GET", "/v1/me/projects", "", std::nullopt, 401, ""},
        {"a made-up token", "GET", "/v1/me", "", std::string(32, 'a') + "." + std::string(64, 'b'), 401, ""},
        {"a body that is not JSON", "POST", "/v1/signin", "code", std::nullopt, 400, ""},
    };
    for (const bool later : {false, true}) {
        if (later) s.RunClockAhead(core::TimeSpan::FromDays(8));
        for (const Case& c : cases) {
            if (c.Later != later) continue;
            const auto reply = s.Call(c.Method, c.Path, c.Body, c.Token);
            EXPECT_EQ(reply.Status, c.Status) << c.What << ": " << reply.Body;
            if (!c.Error.empty()) {
                EXPECT_NE(Field(reply, "error").find(c.Error), std::string::npos)
                    << c.What << ": " << reply.Body;
            }
        }
    }
    // What the refusals asked for is as it was: the guest's one visit, the published version alone.
    const auto versions = s.Directory().FindProject("361580")->Versions;
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0].Version, "v1");
}

// Another firm's leader sees only the projects of their own firm; a worker only those they are on.
TEST_P(OrgRefusals, TheProjectListHoldsOnlyThePersonsOwnProjects) {
    ServiceUnderTest s(GetParam());
    TOMMERLY_NEED_SERVICE(s);
    struct Case {
        const char* Account;
        std::vector<std::string> Projects;
        bool LeaderOfFirst;
    };
    const std::vector<Case> cases{
        {"annen", {"demo-lager"}, true},
        {"arbeider", {"361580", "demo-tilbygg"}, false},
        {"leder", {"361580", "demo-garasje"}, true},
        {"firma", {"361580", "demo-garasje", "demo-tilbygg"}, true},
    };
    for (const Case& c : cases) {
        const auto reply = s.Call("GET", "/v1/me/projects", "", s.Token(c.Account));
        ASSERT_EQ(reply.Status, 200) << c.Account << ": " << reply.Body;
        std::vector<std::string> ids;
        const json list = json::parse(reply.Body)["projects"];
        for (const json& p : list)
            ids.push_back(p["id"]);
        EXPECT_EQ(ids, c.Projects) << c.Account;
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list[0]["leader"], c.LeaderOfFirst) << c.Account;
    }
    // The published version lists its files with the sizes and hashes of the bytes the files URL gives.
    const std::string arbeider = s.Token("arbeider");
    const json p = json::parse(s.Call("GET", "/v1/me/projects", "", arbeider).Body)["projects"][0];
    ASSERT_EQ(p["published"]["files"].size(), 3u) << p.dump();
    for (const json& f : p["published"]["files"]) {
        const auto bytes = s.Call(
            "GET", "/v1/projects/361580/versions/v1/files/" + f["name"].get<std::string>(), "", arbeider);
        ASSERT_EQ(bytes.Status, 200) << f.dump();
        EXPECT_EQ(bytes.Body.size(), f["size"].get<size_t>()) << f.dump();
        EXPECT_EQ(bytes.Body, Asset(f["name"])) << f.dump();
    }
}

// The show houses the sales sheet lists: those of the person's own firm that the sales rules let them
// present, each with its project's published version (null while it has none); a worker, a guest and no
// token get none of them, and another firm's house is never listed. A guest's visit lists the model files
// of the published version, which the guest token then reads as listed.
TEST_P(OrgRefusals, TheShowHouseListHoldsOnlyTheFirmsOwnHousesForThoseWhoSell) {
    ServiceUnderTest s(GetParam());
    TOMMERLY_NEED_SERVICE(s);
    server::OrgService service(s.Store(), s.Org(), s.Directory());
    ASSERT_TRUE(
        service.AddHouse("leder", "dev-firma", "demo-garasje", "garasje-hus", "Garasjen", s.Now()).Ok);
    ASSERT_TRUE(service.AddHouse("annen", "dev-annet", "demo-lager", "lager-hus", "Lagerhuset", s.Now()).Ok);
    struct Case {
        const char* Account;
        std::vector<std::string> Houses;
        bool MayShare;
    };
    const std::vector<Case> cases{
        {"leder", {"361580", "garasje-hus"}, true},
        {"firma", {"361580", "garasje-hus"}, true},
        {"arbeider", {}, false},
        {"annen", {"lager-hus"}, true},
    };
    for (const Case& c : cases) {
        const auto reply = s.Call("GET", "/v1/me/showhouses", "", s.Token(c.Account));
        ASSERT_EQ(reply.Status, 200) << c.Account << ": " << reply.Body;
        const json j = json::parse(reply.Body);
        std::vector<std::string> ids;
        for (const json& h : j["showhouses"])
            ids.push_back(h["id"]);
        EXPECT_EQ(ids, c.Houses) << c.Account << ": " << reply.Body;
        EXPECT_EQ(j["mayShare"], c.MayShare) << c.Account;
        for (const json& h : j["showhouses"]) {
            if (h["id"] == "361580") {
                EXPECT_EQ(h["projectId"], "361580");
                EXPECT_EQ(h["version"], "v1");
                EXPECT_EQ(h["name"], "Linbakken 15");
            }
            if (h["id"] == "garasje-hus") {
                EXPECT_EQ(h["projectId"], "demo-garasje");
                EXPECT_TRUE(h["version"].is_null()) << h.dump();
            }
        }
    }

    const auto link = s.Call("POST", "/v1/showhouses/361580/guest-invites", "", s.Token("leder"));
    ASSERT_EQ(link.Status, 200) << link.Body;
    const auto visit =
        s.Call("POST", "/v1/guest/redeem", json{{"code", Field(link, "code")}}.dump(), std::nullopt);
    ASSERT_EQ(visit.Status, 200) << visit.Body;
    const std::string guest = Field(visit, "token");
    EXPECT_EQ(s.Call("GET", "/v1/me/showhouses", "", guest).Status, 401);
    EXPECT_EQ(s.Call("GET", "/v1/me/showhouses", "", std::nullopt).Status, 401);
    const json files = json::parse(visit.Body)["files"];
    std::vector<std::string> names;
    for (const json& f : files) {
        names.push_back(f["name"]);
        const auto bytes =
            s.Call("GET", "/v1/projects/361580/versions/v1/files/" + f["name"].get<std::string>(), "", guest);
        ASSERT_EQ(bytes.Status, 200) << f.dump();
        EXPECT_EQ(bytes.Body.size(), f["size"].get<size_t>()) << f.dump();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"model.glb", "elements.json"})) << visit.Body;

    // A house whose project has nothing published: the visit says so by listing no version and no files.
    const auto bare = s.Call("POST", "/v1/showhouses/garasje-hus/guest-invites", "", s.Token("leder"));
    ASSERT_EQ(bare.Status, 200) << bare.Body;
    const auto bareVisit =
        s.Call("POST", "/v1/guest/redeem", json{{"code", Field(bare, "code")}}.dump(), std::nullopt);
    ASSERT_EQ(bareVisit.Status, 200) << bareVisit.Body;
    EXPECT_TRUE(json::parse(bareVisit.Body)["version"].is_null()) << bareVisit.Body;
    EXPECT_TRUE(json::parse(bareVisit.Body)["files"].empty()) << bareVisit.Body;
}

// A version exported with another origin (every element and node 600 mm off) is taken as a draft, but its
// datum check fails and publishing it is refused with the check's sentence, reviewed or not.
TEST_P(OrgRefusals, ADraftWhoseDatumMovedIsNotPublished) {
    ServiceUnderTest s(GetParam());
    TOMMERLY_NEED_SERVICE(s);
    server::OrgService service(s.Store(), s.Org(), s.Directory());
    json elements = json::parse(Asset("elements.json"));
    for (json& e : elements)
        for (const char* key : {"centre_mm", "min_mm", "max_mm"})
            e[key][1] = e[key][1].get<double>() + 600;
    const std::string glb = WithGlbJson(Asset("model.glb"), [](json& doc) {
        for (json& n : doc["nodes"]) {
            if (!n.contains("translation")) n["translation"] = {0, 0, 0};
            n["translation"][1] = n["translation"][1].get<double>() + 6;
        }
    });
    const auto imported = service.Import(
        "leder", "361580", "v2", {{"model.glb", glb, {}}, {"elements.json", elements.dump(), {}}}, s.Now());
    ASSERT_TRUE(imported.Result.Ok) << imported.Result.TextNo;
    const std::string leder = s.Token("leder");
    const auto draft = s.Call("GET", "/v1/projects/361580/draft", "", leder);
    ASSERT_EQ(draft.Status, 200) << draft.Body;
    const json d = json::parse(draft.Body);
    EXPECT_EQ(d["datum"]["ok"], false) << draft.Body;
    EXPECT_NEAR(d["datum"]["shiftMm"].get<double>(), 600, 0.01);
    EXPECT_NE(d["datum"]["text"].get<std::string>().find("Hele modellen ser ut til å ha flyttet seg 600 mm"),
              std::string::npos)
        << draft.Body;
    for (const char* reviewed : {R"({"reviewed":false})", R"({"reviewed":true})"}) {
        const auto published = s.Call("POST", "/v1/projects/361580/draft/publish", reviewed, leder);
        EXPECT_EQ(published.Status, 409) << published.Body;
        EXPECT_EQ(Field(published, "error"), d["datum"]["text"]) << published.Body;
    }
    EXPECT_EQ(s.Directory().FindProject("361580")->Published()->Version, "v1");
}

INSTANTIATE_TEST_SUITE_P(Engines, OrgRefusals, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return std::string(EngineName(info.param)); });

}  // namespace
}  // namespace tommerly::testing
