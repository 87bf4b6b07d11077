#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "server/support/service_under_test.h"

namespace tommerly::testing {
namespace {

using nlohmann::json;

// The parameter is only the engine. Each test builds its own service from it, so the counts start
// at zero.
class Refusals : public ::testing::TestWithParam<Engine> {};

// Every refusal of a whole request: its status, a reason in the answer, and nothing stored.
TEST_P(Refusals, EachBadRequestIsRefusedWithItsStatusAndStoresNothing) {
    // The limits are small so that short inputs pass them: 5000 blanks against 4096 bytes, four
    // entries against three, and a page of 101 against 100.
    ServiceUnderTest s(GetParam(), {.MaxBodyBytes = 4096, .MaxEntries = 3, .MaxPage = 100});
    TOMMERLY_NEED_SERVICE(s);
    const std::string bas = s.Token("bas");
    const std::string annen = s.Token("annen");      // project leader of the other firm
    const std::string guest = s.Token("guest:vis");  // the demo guest of the firm's show house
    const std::string privat = s.Token("privat");
    const std::string ledig = s.Token("ledig");  // a worker of the firm on no project
    // Token() gives an empty string when no token was issued. Stopping here keeps the 403 cases
    // from failing for want of a token, and back() below needs a non-empty string.
    ASSERT_FALSE(bas.empty() || annen.empty() || guest.empty() || privat.empty() || ledig.empty());
    std::string wrongSecret = bas;
    // The last character is sure to change: a final '0' becomes '1', anything else becomes '0'.
    // The token keeps its length and the rest of its text.
    wrongSecret.back() = wrongSecret.back() == '0' ? '1' : '0';

    const std::string good = EntryLine({.Id = NewId()});
    // Half of the line is an object that is never closed, so it cannot be parsed.
    const std::string broken = good.substr(0, good.size() / 2);
    // JSON allows blanks before a value, so only the size is wrong with this body.
    std::string big(5000, ' ');
    big += good;

    struct Case {
        const char* Name;
        // Absent means that no Authorization header is sent, while "abc" goes out as a bearer
        // token.
        std::optional<std::string> Token;
        std::string Project;
        std::string Body;
        int Status;
    };
    // Each row is meant to have one thing wrong. The 403 rows put a name for the sending account
    // in Who rather than the default one, and the broken line comes after a good entry, so a zero
    // count shows that the good one was not kept either.
    const Case cases[] = {
        {"no token", std::nullopt, "361580", Lines({good}), 401},
        {"not a token", "abc", "361580", Lines({good}), 401},
        {"wrong secret", wrongSecret, "361580", Lines({good}), 401},
        {"other firm", annen, "361580", Lines({EntryLine({.Id = NewId(), .Who = "Demo Annen"})}), 403},
        {"guest", guest, "361580", Lines({EntryLine({.Id = NewId(), .Who = "Gjest"})}), 403},
        {"private customer", privat, "361580", Lines({EntryLine({.Id = NewId(), .Who = "Demo Privat"})}),
         403},
        {"worker not on the project", ledig, "361580",
         Lines({EntryLine({.Id = NewId(), .Who = "Demo Ledig"})}), 403},
        {"unknown project", bas, "nowhere", Lines({good}), 404},
        {"body over the limit", bas, "361580", big, 413},
        {"more entries than a batch holds", bas, "361580",
         Lines({EntryLine({.Id = NewId()}), EntryLine({.Id = NewId()}), EntryLine({.Id = NewId()}),
                EntryLine({.Id = NewId()})}),
         413},
        {"a broken line among good ones", bas, "361580", Lines({EntryLine({.Id = NewId()}), broken}), 400},
        {"a line that is not an object", bas, "361580", Lines({good, "[1,2]"}), 400},
        {"an id with capitals", bas, "361580", Lines({EntryLine({.Id = "0123456789ABCDEF0123456789ABCDEF"})}),
         400},
        {"an id with hyphens", bas, "361580",
         Lines({EntryLine({.Id = "01234567-89ab-cdef-0123-456789abcdef"})}), 400},
        {"an id too short", bas, "361580", Lines({EntryLine({.Id = "0123456789abcdef"})}), 400},
        {"no entries", bas, "361580", "\n\n", 400},
    };
    for (const Case& c : cases) {
        const auto reply = s.Post(c.Project, c.Body, c.Token);
        EXPECT_EQ(reply.Status, c.Status) << c.Name << ": " << reply.Body;
        // With exceptions off, a body that is not JSON becomes a discarded value. is_object() is
        // then false and the case fails under its own name instead of ending the loop.
        const json body = json::parse(reply.Body, nullptr, false);
        EXPECT_TRUE(body.is_object() && body.contains("error") && !body["error"].get<std::string>().empty())
            << c.Name << ": " << reply.Body;
        // Counted after each case on the same service, so the first name reported is the request
        // that left something behind.
        EXPECT_EQ(s.Store().Count("361580"), 0) << c.Name;
    }

    // The same rules for reading: the project's view right, and a cursor the service gave out.
    const struct {
        const char* Name;
        std::optional<std::string> Token;
        std::string Project;
        // Appended to the path as it stands, so it brings its own question mark. "12abc" catches a
        // parser that stops at the first letter and takes 12.
        std::string Query;
        int Status;
    } reads[] = {
        {"read without a token", std::nullopt, "361580", "", 401},
        {"read by the other firm", annen, "361580", "", 403},
        {"read by a guest", guest, "361580", "", 403},
        {"read an unknown project", bas, "nowhere", "", 404},
        {"a cursor that is not one", bas, "361580", "?after=-1", 400},
        {"a cursor with text", bas, "361580", "?after=12abc", 400},
        {"a page too long", bas, "361580", "?limit=101", 400},
    };
    for (const auto& r : reads)
        EXPECT_EQ(s.Get(r.Project, r.Query, r.Token).Status, r.Status) << r.Name;
}

// A batch that reads well is taken entry by entry: what is not an observation of this project by the
// token's own account is refused by its id, and the rest is stored.
TEST_P(Refusals, EntriesThatAreNotTheSendersObservationsOfTheProjectAreRefusedOneByOne) {
    ServiceUnderTest s(GetParam());
    TOMMERLY_NEED_SERVICE(s);
    const std::string bas = s.Token("bas");
    const std::string ok = NewId(), otherProject = NewId(), noProject = NewId(), otherPerson = NewId(),
                      otherKind = NewId(), notObservation = NewId();
    std::string badPayload = EntryLine({.Id = notObservation});
    badPayload.replace(badPayload.find("\"payload\":\""), 11, "\"payload\":\"x");
    const auto reply =
        s.Post("361580",
               Lines({EntryLine({.Id = ok}), EntryLine({.Id = otherProject, .ProjectId = "demo-garasje"}),
                      EntryLine({.Id = noProject, .ProjectId = std::nullopt}),
                      EntryLine({.Id = otherPerson, .Who = "Demo Leder"}),
                      EntryLine({.Id = otherKind, .Kind = "avvik"}), badPayload}),
               bas);
    ASSERT_EQ(reply.Status, 200) << reply.Body;
    const json results = json::parse(reply.Body)["results"];
    ASSERT_EQ(results.size(), 6u);
    const std::string ids[] = {ok, otherProject, noProject, otherPerson, otherKind, notObservation};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(results[i]["id"], ids[i]);
        EXPECT_EQ(results[i]["status"], i == 0 ? "stored" : "refused") << results[i];
        if (i > 0) {
            EXPECT_FALSE(results[i]["reason"].get<std::string>().empty());
        }
    }
    EXPECT_EQ(s.Store().Count("361580"), 1);
    EXPECT_EQ(s.Store().Count("demo-garasje"), 0);
}

// The engine name ends each test's name, and GoogleTest accepts only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Engines, Refusals, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return std::string(EngineName(info.param)); });

}  // namespace
}  // namespace tommerly::testing
