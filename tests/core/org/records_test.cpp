/*
 * Checks the Konto, PaaProsjekt and Project records against fixed instants in May 2026. At builds
 * those instants, while Member and Version build the entries that a Project searches. Times are
 * compared as UTC instants and not as clock readings. Several lookups settle ties by position, so
 * the order of the entries in the test data matters.
 */
#include <gtest/gtest.h>

#include "core/org/konto.h"
#include "core/org/paa_prosjekt.h"
#include "core/org/project.h"

namespace tommerly::core {
namespace {

DateTimeOffset At(int day, int hour = 12, int offsetHours = 0) {
    return DateTimeOffset::FromParts(2026, 5, day, hour, 0, 0, TimeSpan::FromHours(offsetHours));
}

TEST(OrgRecords, ValidityRunsFromFraInclusiveToTilExclusive) {
    Konto k;
    PaaProsjekt m;
    k.Fra = m.Fra = At(1);
    k.Til = m.Til = At(10);
    struct Case {
        DateTimeOffset now;
        bool active;
    };
    // Both records share one window, 1 May 12:00 UTC to 10 May 12:00 UTC. The last case reads
    // 13:00 on the clock but is 11:00 UTC, an hour before the start.
    const Case cases[] = {
        {At(1), true},
        {At(1) - TimeSpan(1), false},
        {At(10) - TimeSpan(1), true},
        {At(10), false},
        {At(10, 13, 2), true},  // 13:00+02:00 is 11:00 UTC, before the end at 12:00
                                // UTC
        {At(1, 13, 2), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(k.ActiveAt(c.now), c.active) << c.now.UtcTicks();
        EXPECT_EQ(m.ActiveAt(c.now), c.active) << c.now.UtcTicks();
    }
    // A start that was never set means valid from the beginning of time.
    const Konto unset;
    EXPECT_TRUE(unset.ActiveAt(DateTimeOffset::MinValue()));
    // A missing end has no upper limit. Since a set end is exclusive, an end stored as MaxValue
    // would reject this very instant.
    EXPECT_TRUE(unset.ActiveAt(DateTimeOffset::MaxValue()));
    EXPECT_FALSE(unset.ErHovedkonto());
    Konto main;
    main.Rolle = Role::Business;
    EXPECT_TRUE(main.ErHovedkonto());
}

// Fra stays unset, so the member counts from the beginning of time until til, or without end when
// til is nullopt.
PaaProsjektPtr Member(const char* konto, bool bas, std::optional<DateTimeOffset> til = std::nullopt) {
    auto m = std::make_shared<PaaProsjekt>();
    m->KontoId = konto;
    m->ErBas = bas;
    m->Til = til;
    return m;
}

TEST(OrgRecords, ProjectFindsMembersAndTheForeman) {
    Project p;
    p.Members = {Member("ola", true, At(3)), Member("ola", false), Member("nils", true), Member("per", true)};
    // MemberOf takes no time, so the first matching entry wins even once it has ended.
    EXPECT_EQ(p.MemberOf("ola"), p.Members[0]);
    EXPECT_EQ(p.ActiveMemberOf("ola", At(2)), p.Members[0]);
    EXPECT_EQ(p.ActiveMemberOf("ola", At(4)), p.Members[1]);
    EXPECT_EQ(p.MemberOf("kari"), nullptr);
    EXPECT_EQ(p.Bas(At(2)), p.Members[0]);
    // On 4 May entry 0 has ended and entry 1 lacks ErBas, so nils is found; per also qualifies but
    // stands later.
    EXPECT_EQ(p.Bas(At(4)), p.Members[2]);
}

ModelVersion Version(const char* v, DateTimeOffset at, bool draft) {
    ModelVersion m;
    m.Version = v;
    m.PublishedAt = at;
    m.IsDraft = draft;
    return m;
}

TEST(OrgRecords, PublishedIsTheLatestInstantAndDraftTheFirstDraft) {
    Project p;
    EXPECT_EQ(p.Published(), nullptr);
    p.Versions = {Version("d1", At(9), true)};
    EXPECT_EQ(p.Published(), nullptr);
    // The result points into Versions itself, so it must not be kept across a change to that list.
    EXPECT_EQ(p.Draft(), &p.Versions[0]);

    // v1 at 12:00 UTC and v2 at 14:00+02:00 are the same instant: the later in the list wins.
    p.Versions = {Version("v1", At(5, 12), false), Version("v2", At(5, 14, 2), false),
                  Version("d1", At(9), true), Version("v0", At(4), false), Version("d2", At(8), true)};
    EXPECT_EQ(p.Published()->Version, "v2");
    // d2 is dated a day before d1, yet d1 wins: list order decides, not the date.
    EXPECT_EQ(p.Draft()->Version, "d1");
    // 13:00+02:00 is 11:00 UTC: now v1 is the later instant although its clock reads earlier.
    p.Versions[1].PublishedAt = At(5, 13, 2);
    EXPECT_EQ(p.Published()->Version, "v1");
    p.Versions[0].PublishedAt = At(3);
    EXPECT_EQ(p.Published()->Version, "v2");
}

TEST(OrgRecords, ProjectOwnsItsLogAndBoard) {
    Project p;
    EXPECT_TRUE(p.Log().Entries().empty());
    EXPECT_TRUE(p.Avvik().All().empty());
    p.Log().Add(std::make_shared<Observation>());
    EXPECT_EQ(p.Log().Entries().size(), 1u);
    // A separate project starts with an empty log, so the entry added above is not shared between
    // projects.
    EXPECT_TRUE(Project().Log().Entries().empty());
}

}  // namespace
}  // namespace tommerly::core
