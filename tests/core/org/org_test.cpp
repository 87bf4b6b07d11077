/*
 * Tests how a project's people are named and ordered. Org::NorskKey makes a key that sorts
 * Norwegian letters correctly byte by byte, Org::SortRank puts leaders before the foreman and the
 * foreman before workers, and Org::MemberList joins memberships to accounts and sorts by rank,
 * then name.
 */
#include "core/org/org.h"

#include <gtest/gtest.h>

namespace tommerly::core {
namespace {

const DateTimeOffset Now = DateTimeOffset::FromParts(2026, 5, 4, 12, 0, 0, TimeSpan::Zero());

// The letters æ, ø and å become "{", "|" and "}", the three ASCII characters right after "z", so
// plain string comparison gives Norwegian order. Swedish and German ä and ö share the keys of æ
// and ø, and letters are lowered so that case does not matter.
TEST(Org, NorskKeySortsÆØÅAfterZ) {
    EXPECT_EQ(Org::NorskKey(""), "");
    EXPECT_EQ(Org::NorskKey("Ærlig Øyvind Åsen"), "{rlig |yvind }sen");
    EXPECT_EQ(Org::NorskKey("Jäger Öst"), "j{ger |st");
    const char* names[] = {"Zorro", "ærlig", "Øyvind", "åse", "Anne"};
    std::vector<std::string> keys;
    for (const char* n : names)
        keys.push_back(Org::NorskKey(n));
    EXPECT_LT(keys[4], keys[0]);  // a before z
    EXPECT_LT(keys[0], keys[1]);  // z before æ
    EXPECT_LT(keys[1], keys[2]);  // æ before ø
    EXPECT_LT(keys[2], keys[3]);  // ø before å
}

TEST(Org, RoleWordsAndRanks) {
    EXPECT_EQ(Org::RolleNo(Role::Business), "firma");
    EXPECT_EQ(Org::RolleNo(Role::Prosjektleder), "prosjektleder");
    EXPECT_EQ(Org::RolleNo(Role::Arbeider), "arbeider");
    EXPECT_EQ(Org::RolleNo(Role::Privat), "privat");
    EXPECT_EQ(Org::RolleNo(Role::Gjest), "gjest");
    // A number that is no known role gets the word for the role with the fewest rights.
    EXPECT_EQ(Org::RolleNo(static_cast<Role>(42)), "gjest");
    EXPECT_EQ(Org::SortRank(Role::Business, false), 0);
    // The foreman flag is ignored for leaders, who stay at rank 0. For the others tested, it gives
    // rank 1.
    EXPECT_EQ(Org::SortRank(Role::Prosjektleder, true), 0);
    EXPECT_EQ(Org::SortRank(Role::Arbeider, true), 1);
    EXPECT_EQ(Org::SortRank(Role::Arbeider, false), 2);
    EXPECT_EQ(Org::SortRank(Role::Privat, true), 1);
}

TEST(Org, MemberListLeadersThenForemanThenWorkersByName) {
    const auto konto = [](const char* id, const char* navn, Role r) {
        auto k = std::make_shared<Konto>();
        k->Id = id;
        k->Navn = navn;
        k->Rolle = r;
        k->FirmaId = "F";
        return k;
    };
    const auto member = [](const char* id, const char* navn, bool bas = false) {
        auto m = std::make_shared<PaaProsjekt>();
        m->KontoId = id;
        m->Navn = navn;
        m->ErBas = bas;
        return m;
    };
    Project p;
    p.Members = {member("w1", "Åse"),
                 member("w2", "Zara"),
                 member("pl", "Kari"),
                 member("w3", "Øyvind"),
                 member("bas", "Bjørn", true),
                 member("w4", "Ærlig"),
                 member("gone", "Anne"),
                 member("ghost", "Åge, uten konto"),
                 member("w5", "x")};
    // Index 6 is "gone". An end equal to the asked instant already counts as ended, so Anne is
    // left out.
    p.Members[6]->Til = Now;
    // Includes a repeated id, a null entry and an account without a name, and has none for
    // "ghost"; the list must cope with all four.
    std::vector<KontoPtr> kontoer = {
        konto("w1", "Åse", Role::Arbeider),       konto("w2", "Zara", Role::Arbeider),
        konto("pl", "Kari", Role::Prosjektleder), konto("w3", "Øyvind", Role::Arbeider),
        konto("bas", "Bjørn", Role::Arbeider),    konto("w4", "Ærlig", Role::Arbeider),
        konto("gone", "Anne", Role::Arbeider),    konto("w5", "", Role::Arbeider),
        konto("w1", "Duplikat", Role::Business),  nullptr};
    const auto list = Org::MemberList(&p, kontoer, Now);
    std::vector<std::string> names;
    // Uses the account's name and falls back to the membership's when the account is missing or
    // nameless, which is how "x" appears for w5.
    for (const auto& [m, k] : list)
        names.push_back(k && !k->Navn.empty() ? k->Navn : m->Navn);
    EXPECT_EQ(names, (std::vector<std::string>{"Kari", "Bjørn", "x", "Zara", "Ærlig", "Øyvind",
                                               "Åge, uten konto", "Åse"}));
    // A membership without an account stays in the list with a null partner, so callers must check
    // second before using it.
    EXPECT_EQ(list[6].second, nullptr);
    EXPECT_EQ(list[7].second->Rolle, Role::Arbeider);  // the first account of a repeated id wins
    EXPECT_TRUE(Org::MemberList(nullptr, kontoer, Now).empty());
    // With no accounts at all, the nine memberships less the ended one remain.
    EXPECT_EQ(Org::MemberList(&p, {}, Now).size(), 8u);
}

}  // namespace
}  // namespace tommerly::core
