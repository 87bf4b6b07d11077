#include "app/work/dev_accounts.h"

#include <gtest/gtest.h>

#include <set>

#include "core/common/date_time_offset.h"

namespace tommerly::app {
namespace {

using core::Role;

// A fixed moment, so that expiry times come out the same on every run.
const core::DateTimeOffset Noon =
    core::DateTimeOffset::FromParts(2025, 3, 14, 12, 0, 0, core::TimeSpan::FromHours(1));

TEST(DevAccounts, SeedHoldsTheDemoOrganisation) {
    const DevAccounts d = DevAccounts::Seed();
    EXPECT_EQ(d.Firma.Id, "dev-firma");
    EXPECT_EQ(d.Firma.NavnNo, "Vensa Bygg AS");
    EXPECT_EQ(d.Firma.OrgNr, "000000000");
    EXPECT_EQ(d.AnnetFirma.Id, "dev-annet");
    EXPECT_EQ(d.AnnetFirma.NavnNo, "Annet Bygg AS");
    EXPECT_EQ(d.AnnetFirma.OrgNr, "000000001");
    EXPECT_TRUE(d.Invitations.empty());

    struct Account {
        std::string Navn;
        Role Rolle;
        std::optional<std::string> FirmaId;
    };
    // In the order of the seed. Later checks count on it: 0 is the firm's own account, 4 is on no
    // project and 5 is the private customer, who has no firm but has the show house in their list.
    const std::vector<Account> accounts = {
        {"Vensa Bygg AS", Role::Business, "dev-firma"},   {"Demo Leder", Role::Prosjektleder, "dev-firma"},
        {"Demo Bas", Role::Arbeider, "dev-firma"},        {"Demo Arbeider", Role::Arbeider, "dev-firma"},
        {"Demo Ledig", Role::Arbeider, "dev-firma"},      {"Demo Privat", Role::Privat, std::nullopt},
        {"Demo Annen", Role::Prosjektleder, "dev-annet"},
    };
    ASSERT_EQ(d.Kontoer.size(), accounts.size());
    std::set<std::string> ids;
    for (size_t i = 0; i < accounts.size(); ++i) {
        const core::Konto& k = *d.Kontoer[i];
        SCOPED_TRACE(k.Navn);
        EXPECT_EQ(k.Navn, accounts[i].Navn);
        EXPECT_EQ(k.Rolle, accounts[i].Rolle);
        EXPECT_EQ(k.FirmaId, accounts[i].FirmaId);
        EXPECT_EQ(k.Fra, core::DateTimeOffset::MinValue());
        EXPECT_FALSE(k.Til);
        EXPECT_TRUE(k.Epost.empty());
        EXPECT_FALSE(k.Id.empty());
        for (char c : k.Id)
            EXPECT_TRUE(c >= 'a' && c <= 'z') << k.Id;
        ids.insert(k.Id);
    }
    EXPECT_EQ(ids.size(), accounts.size()) << "account ids are unique";
    EXPECT_EQ(d.Kontoer[0]->Id, "firma");
    EXPECT_EQ(d.Kontoer[5]->Visningshus, std::vector<std::string>{"361580"});

    struct Member {
        std::string Navn;
        bool ErBas;
    };
    struct Proj {
        std::string Id, Name, Address, Firm;
        std::vector<Member> Members;
    };
    const std::string noModel = "Demoprosjekt uten modell";
    // ErBas belongs to the membership and not to the account: Demo Bas has it on the first project
    // but not on the second, and Demo Arbeider has it on the third but not on the first.
    const std::vector<Proj> projects = {
        {"361580",
         "Linbakken 15",
         "Linbakken 15, 1234 Vika",
         "dev-firma",
         {{"Demo Leder", false}, {"Demo Bas", true}, {"Demo Arbeider", false}}},
        {"demo-garasje", "Garasje", noModel, "dev-firma", {{"Demo Leder", false}, {"Demo Bas", false}}},
        {"demo-tilbygg", "Tilbygg", noModel, "dev-firma", {{"Demo Arbeider", true}}},
        {"demo-lager", "Lager", noModel, "dev-annet", {{"Demo Annen", false}}},
    };
    ASSERT_EQ(d.Projects.size(), projects.size());
    // Compares pointers: the named member and the list entry have to be one object, or a change
    // made through one wouldn't show in the other.
    EXPECT_EQ(d.Linbakken, d.Projects[0]);
    for (size_t i = 0; i < projects.size(); ++i) {
        const core::Project& p = *d.Projects[i];
        SCOPED_TRACE(p.Id);
        EXPECT_EQ(p.Id, projects[i].Id);
        EXPECT_EQ(p.NameNo, projects[i].Name);
        EXPECT_EQ(p.AddressNo, projects[i].Address);
        EXPECT_EQ(p.BusinessId, projects[i].Firm);
        EXPECT_TRUE(p.Versions.empty());
        EXPECT_TRUE(p.Log().Entries().empty());
        ASSERT_EQ(p.Members.size(), projects[i].Members.size());
        for (size_t m = 0; m < p.Members.size(); ++m) {
            const core::PaaProsjekt& paa = *p.Members[m];
            EXPECT_EQ(paa.Navn, projects[i].Members[m].Navn);
            EXPECT_EQ(paa.ErBas, projects[i].Members[m].ErBas);
            EXPECT_EQ(paa.ProsjektId, p.Id);
            EXPECT_EQ(paa.Fra, core::DateTimeOffset::MinValue());
            EXPECT_FALSE(paa.Til);
            // The membership names the account it was made from.
            bool found = false;
            for (const auto& k : d.Kontoer)
                found |= k->Id == paa.KontoId && k->Navn == paa.Navn;
            EXPECT_TRUE(found) << paa.KontoId;
        }
    }
    // "Demo Ledig" is on no project.
    for (const auto& p : d.Projects)
        EXPECT_FALSE(p->MemberOf(d.Kontoer[4]->Id));

    ASSERT_EQ(d.Houses.size(), 1u);
    const core::Showcase& h = *d.LinbakkenHus;
    EXPECT_EQ(d.Houses[0], d.LinbakkenHus);
    EXPECT_EQ(h.Id, "361580");
    EXPECT_EQ(h.FirmaId, "dev-firma");
    EXPECT_EQ(h.NavnNo, "Linbakken 15");
    EXPECT_EQ(h.AdresseNo, "Linbakken 15, 1234 Vika");
    EXPECT_FALSE(h.Offentlig);
    EXPECT_TRUE(h.ModelSha.empty());
    EXPECT_FALSE(h.GuestVisibleOptionIds);
}

TEST(DevAccounts, PersonasSignInAsTheirAccounts) {
    const DevAccounts d = DevAccounts::Seed();
    // In the order of the seed, with the guest at index 5. Demo Ledig has no persona, and the
    // guest has no entry in the account list.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Firma", "Vensa Bygg AS"},    {"Prosjektleder", "Demo Leder"}, {"Bas", "Demo Bas"},
        {"Arbeider", "Demo Arbeider"}, {"Privat", "Demo Privat"},       {"Gjest", "Gjest"},
        {"Annet firma", "Demo Annen"},
    };
    ASSERT_EQ(d.Personas.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(d.Personas[i].Label, expected[i].first);
        const core::PrincipalPtr p = d.Personas[i].SignIn(Noon);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Konto()->Navn, expected[i].second);
        EXPECT_FALSE(p->PaaProsjekt());
        // The guest is left out here because its access expires; it is checked by itself below.
        if (i != 5) {
            // The seed's own account record, not a copy: the members screen's changes reach the principal.
            EXPECT_EQ(p->Konto(), d.Personas[i].SignIn(Noon)->Konto());
            EXPECT_FALSE(p->ExpiresAt());
        }
    }

    // The guest: a fixed three-letter token, admitted to the show house of the main firm for eight hours
    // from each sign-in.
    const core::PrincipalPtr guest = d.Personas[5].SignIn(Noon);
    EXPECT_EQ(guest->Role(), Role::Gjest);
    const std::string& id = guest->UserId();
    ASSERT_EQ(id.size(), 9u);
    EXPECT_EQ(id.substr(0, 6), "guest:");
    for (char c : id.substr(6))
        EXPECT_TRUE(c >= 'a' && c <= 'z') << id;
    EXPECT_EQ(guest->GjestAvFirmaId(), "dev-firma");
    EXPECT_EQ(guest->ShowcaseId(), "361580");
    EXPECT_EQ(guest->ExpiresAt(), Noon + core::TimeSpan::FromHours(8));
    const auto later = Noon + core::TimeSpan::FromHours(3);
    // The eight hours count from the sign-in and not from the seed: noon gives 20:00, and three
    // hours later gives 23:00. The id stays the same, so the guest is recognised as the same user.
    EXPECT_EQ(d.Personas[5].SignIn(later)->ExpiresAt(), later + core::TimeSpan::FromHours(8));
    EXPECT_EQ(d.Personas[5].SignIn(later)->UserId(), id);
}

TEST(DevAccounts, Lookups) {
    const DevAccounts d = DevAccounts::Seed();
    // The project has no versions and the house an empty ModelSha, as checked above, yet both
    // count as having a model. The answer therefore doesn't rest on those fields.
    EXPECT_TRUE(DevAccounts::HasModel(d.Linbakken.get()));
    EXPECT_TRUE(DevAccounts::HasModel(d.LinbakkenHus.get()));
    EXPECT_FALSE(DevAccounts::HasModel(d.Projects[1].get()));
    // HasModel takes either a project or a house, so a bare nullptr would be ambiguous and the
    // cast picks the overload.
    EXPECT_FALSE(DevAccounts::HasModel(static_cast<const core::Project*>(nullptr)));
    EXPECT_FALSE(DevAccounts::HasModel(static_cast<const core::Showcase*>(nullptr)));

    EXPECT_EQ(d.ProjectFor(d.LinbakkenHus.get()), d.Linbakken);
    EXPECT_EQ(d.ProjectFor(nullptr), nullptr);
    // A house made here, outside the seed, whose id matches no project. The answer has to be null
    // and not some default project.
    core::Showcase elsewhere;
    elsewhere.Id = "nowhere";
    EXPECT_EQ(d.ProjectFor(&elsewhere), nullptr);
    EXPECT_EQ(d.HouseFor(d.Linbakken.get()), d.LinbakkenHus);
    EXPECT_EQ(d.HouseFor(d.Projects[1].get()), nullptr);
    EXPECT_EQ(d.HouseFor(nullptr), nullptr);

    // Expected is compared as an address, so FirmaFor has to return the firm held inside this seed
    // and not a copy. Such a pointer is good for as long as the seed lives.
    struct Case {
        size_t Persona;
        const core::Firma* Expected;
    };
    for (const Case& c : std::vector<Case>{{0, &d.Firma},
                                           {1, &d.Firma},
                                           {4, nullptr},   // a private customer has no firm
                                           {5, &d.Firma},  // a guest is found by the firm that admitted it
                                           {6, &d.AnnetFirma}}) {
        SCOPED_TRACE(d.Personas[c.Persona].Label);
        EXPECT_EQ(d.FirmaFor(d.Personas[c.Persona].SignIn(Noon)), c.Expected);
    }
    EXPECT_EQ(d.FirmaFor(nullptr), nullptr);
    EXPECT_EQ(d.FirmaFor(core::Principal::Guest("abc", "ukjent-firma", "361580", Noon)), nullptr);
}

}  // namespace
}  // namespace tommerly::app
