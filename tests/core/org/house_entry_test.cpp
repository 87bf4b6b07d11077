#include "core/org/house_entry.h"

#include <gtest/gtest.h>

#include "core/checking/write_rule.h"
#include "core/org/demo_org.h"
#include "core/org/org.h"

namespace tommerly::core {
namespace {

const DateTimeOffset Now = DateTimeOffset::FromParts(2026, 4, 1, 9, 0, 0, TimeSpan::FromHours(2));

// Entering the bundled project or its show house, for each persona of the demo organisation.
TEST(HouseEntry, StaffEnterTheProjectCustomersTheHouseAndEveryRefusalSaysWhy) {
    DemoOrg d = DemoOrg::Seed();
    struct Case {
        const char* persona;
        bool project;  // else the show house, else nothing
        bool house;
        const char* refused;
    } cases[] = {
        {"Firma", true, false, nullptr},
        {"Prosjektleder", true, false, nullptr},
        {"Bas", true, false, nullptr},
        {"Arbeider", true, false, nullptr},
        {"Privat", false, true, nullptr},
        {"Gjest", false, true, nullptr},
        {"Annet firma", false, false, "Prosjektet tilhører et annet firma."},
    };
    for (const Case& c : cases) {
        PrincipalPtr who;
        for (const auto& p : d.Personas)
            if (p.Label == c.persona) who = p.SignIn(Now);
        ASSERT_TRUE(who) << c.persona;
        const HouseEntry e = HouseEntry::Enter(who, d.Linbakken, d.LinbakkenHus, Now);
        EXPECT_EQ(static_cast<bool>(e.OpenProject), c.project) << c.persona;
        EXPECT_EQ(static_cast<bool>(e.OpenShowcase), c.house) << c.persona;
        EXPECT_EQ(e.RefusedNo.value_or(""), c.refused ? c.refused : "") << c.persona;
        if (c.project) {
            EXPECT_EQ(e.Who->ProjectId(), d.Linbakken->Id) << c.persona;
        }
    }
    EXPECT_EQ(HouseEntry::Enter(nullptr, d.Linbakken, d.LinbakkenHus, Now).RefusedNo, "Ingen er logget inn.");
    PrincipalPtr privat;
    for (const auto& p : d.Personas)
        if (p.Label == "Privat") privat = p.SignIn(Now);
    EXPECT_EQ(HouseEntry::Enter(privat, d.Linbakken, nullptr, Now).RefusedNo,
              "Du har ikke fått tilgang til dette huset.");
    // Staff of the firm who are not on this project.
    PrincipalPtr arbeider;
    for (const auto& p : d.Personas)
        if (p.Label == "Arbeider") arbeider = p.SignIn(Now);
    EXPECT_EQ(HouseEntry::Enter(arbeider, d.Projects[1], nullptr, Now).RefusedNo,
              "Du er ikke satt på dette prosjektet.");
}

TEST(WriteRule, NobodyOrSomeoneInsideTheOpenProjectWhoMayRecord) {
    DemoOrg d = DemoOrg::Seed();
    auto signIn = [&](const char* label) {
        for (const auto& p : d.Personas)
            if (p.Label == label) return p.SignIn(Now);
        return PrincipalPtr{};
    };
    const PrincipalPtr bas = signIn("Bas");
    const PrincipalPtr inside = HouseEntry::Enter(bas, d.Linbakken, nullptr, Now).Who;
    EXPECT_TRUE(WriteRule::Allows(nullptr, nullptr, Now));
    EXPECT_TRUE(WriteRule::Allows(inside, d.Linbakken.get(), Now));
    EXPECT_FALSE(WriteRule::Allows(bas, d.Linbakken.get(), Now)) << "signed in, but not inside the project";
    EXPECT_FALSE(WriteRule::Allows(inside, nullptr, Now)) << "nothing open";
    EXPECT_FALSE(WriteRule::Allows(inside, d.Projects[1].get(), Now)) << "another project open";
    const PrincipalPtr guest = signIn("Gjest");
    EXPECT_FALSE(WriteRule::Allows(guest, d.Linbakken.get(), Now));
}

// Who may be put on a project: the firm's staff not on it, never the firm's own account or another firm's.
TEST(Org, StaffCandidatesAreTheFirmsActiveStaffNotOnTheProjectInRankAndNameOrder) {
    DemoOrg d = DemoOrg::Seed();
    auto ids = [](const std::vector<KontoPtr>& ks) {
        std::vector<std::string> out;
        for (const auto& k : ks)
            out.push_back(k->Id);
        return out;
    };
    EXPECT_EQ(ids(Org::StaffCandidates(d.Linbakken.get(), d.Kontoer, Now)),
              (std::vector<std::string>{"ledig"}));
    EXPECT_EQ(ids(Org::StaffCandidates(d.Projects[2].get(), d.Kontoer, Now)),
              (std::vector<std::string>{"leder", "bas", "ledig"}));
    EXPECT_TRUE(Org::StaffCandidates(nullptr, d.Kontoer, Now).empty());
}

}  // namespace
}  // namespace tommerly::core
