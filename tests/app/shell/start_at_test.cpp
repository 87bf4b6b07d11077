#include "app/shell/start_at.h"

#include <gtest/gtest.h>

#include "app/shell/app_root.h"
#include "app/support/app_harness.h"
#include "app/work/dev_accounts.h"

namespace tommerly::app {
namespace {

TEST(StartAt, NamesAPersonaByNumberAccountOrLabel) {
    // Resolving a name needs only the seeded accounts, so no app is booted.
    const DevAccounts dev = DevAccounts::Seed();
    struct Case {
        const char* name;
        int index;
    } cases[] = {{"0", 0},           {"6", 6},        {"firma", 0},  {"leder", 1},
                 {"bas", 2},         {"arbeider", 3}, {"privat", 4}, {"guest", 5},
                 {"gjest", 5},       {"annen", 6},    {"BAS", 2},    {"Prosjektleder", 1},
                 {"annet firma", 6}, {"guest:vis", 5}};
    for (const Case& c : cases) {
        const PersonaChoice got = StartAt::Persona(dev, c.name);
        EXPECT_EQ(got.Index, c.index) << c.name << ": " << got.Why;
    }
    // Three kinds of refusal: a number outside 0 to 6, an account that exists but is not among the
    // personas, and a name that matches nothing.
    struct Refused {
        const char* name;
        const char* why;
    } refused[] = {
        {"7",
         "--persona 7: the personas are numbered 0 to 6 (0 firma, 1 leder, 2 bas, 3 arbeider, 4 privat, 5 "
         "guest, 6 annen)"},
        {"-1",
         "--persona -1: the personas are numbered 0 to 6 (0 firma, 1 leder, 2 bas, 3 arbeider, 4 privat, 5 "
         "guest, 6 annen)"},
        {"ledig",
         "--persona ledig: Demo Ledig is no persona of the role chip (0 firma, 1 leder, 2 bas, 3 arbeider, "
         "4 privat, 5 guest, 6 annen)"},
        {"sjef",
         "--persona sjef: no such persona (0 firma, 1 leder, 2 bas, 3 arbeider, 4 privat, 5 guest, 6 annen)"},
    };
    for (const Refused& r : refused) {
        const PersonaChoice got = StartAt::Persona(dev, r.name);
        EXPECT_FALSE(got.Index) << r.name;
        EXPECT_EQ(got.Why, r.why);
    }
}

TEST(StartAt, OpensTheProjectAsThePersonaOrSaysWhyNot) {
    // The refusals cover each stage: the persona name, the project name, a project without a
    // model, and the entry itself. In the last case the project is valid, so the message shows
    // that the persona is judged first.
    struct Case {
        const char* persona;  // nullptr: as started
        const char* project;
        const char* refusal;  // nullptr: opened
        bool showcase;        // opened as the show house rather than the project
    } cases[] = {
        {nullptr, "361580", nullptr, false},
        {"bas", "Linbakken 15", nullptr, false},
        {"arbeider", "361580", nullptr, false},
        {"privat", "361580", nullptr, true},
        {"guest", "361580", nullptr, true},
        {"annen", "361580", "--open 361580 as Annet firma: Prosjektet tilhører et annet firma.", false},
        {"bas", "demo-garasje",
         "--open demo-garasje: Garasje has no model in the app package, so it cannot be placed in AR (only "
         "361580 has one)",
         false},
        {"bas", "hytta",
         "--open hytta: no such project (361580 Linbakken 15, demo-garasje Garasje, demo-tilbygg Tilbygg, "
         "demo-lager Lager)",
         false},
        {"ledig", "361580",
         "--persona ledig: Demo Ledig is no persona of the role chip (0 firma, 1 leder, 2 bas, 3 arbeider, 4 "
         "privat, 5 guest, 6 annen)",
         false},
    };
    for (const Case& c : cases) {
        // A new app for each case, so no persona or open project carries over from the one before.
        testing::AppHarness h;
        AppRoot& root = h.Boot();
        const auto persona = c.persona ? std::optional<std::string>(c.persona) : std::nullopt;
        const auto refused = StartAt::Apply(root.SignedIn(), h.Platform.Log, persona, std::string(c.project));
        const std::string at = std::string(c.persona ? c.persona : "-") + " " + c.project;
        if (!c.refusal) {
            EXPECT_EQ(refused, std::nullopt) << at;
            // Exactly one of project and show house may be open: privat and guest get the show
            // house, the others the project.
            EXPECT_EQ(root.CurrentProject() != nullptr, !c.showcase) << at;
            EXPECT_EQ(root.CurrentShowcase() != nullptr, c.showcase) << at;
            EXPECT_TRUE(h.LoggedContaining("[Tommerly] open at start: 361580 Linbakken 15 as ")) << at;
        } else {
            // The placeholder makes an unexpected success show up as a readable mismatch.
            EXPECT_EQ(refused.value_or("(opened)"), c.refusal) << at;
            // A refusal must leave nothing open, even when the persona itself was accepted.
            EXPECT_FALSE(root.CurrentProject() || root.CurrentShowcase()) << at;
        }
    }
}

TEST(StartAt, APersonaAloneSignsInWithNothingOpen) {
    testing::AppHarness h;
    AppRoot& root = h.Boot();
    // The number arrives as text, as it would from the command line; 2 is Bas.
    EXPECT_EQ(StartAt::Apply(root.SignedIn(), h.Platform.Log, std::string("2"), std::nullopt), std::nullopt);
    EXPECT_EQ(root.PersonaLabel(), "Bas");
    EXPECT_FALSE(root.CurrentProject());
    EXPECT_TRUE(h.Logged("[Tommerly] konto: Bas (Demo Bas)", engine::LogLevel::Info));
}

}  // namespace
}  // namespace tommerly::app
