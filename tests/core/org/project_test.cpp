/*
 * Tests the operations that change a project: adding members, appointing a foreman, importing
 * drafts and publishing them, along with the summary of its observations. Each staffing or
 * publishing call gets a Principal for the acting account and returns an outcome with a Norwegian
 * text for the user, so both are checked. Refusals are expected to leave the project as it was.
 * Publishing needs a draft from ImportDraft first, then a read report; the observation log feeds
 * both that report and the element marks.
 */
#include "core/org/project.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/org/access.h"
#include "core/org/principal.h"

namespace tommerly::core {
namespace {

const DateTimeOffset Now = DateTimeOffset::FromParts(2026, 5, 4, 12, 0, 0, TimeSpan::FromHours(2));

KontoPtr Account(const char* id, const char* navn, Role role, std::optional<std::string> firma = "F") {
    auto k = std::make_shared<Konto>();
    k->Id = id;
    k->Navn = navn;
    k->Rolle = role;
    k->FirmaId = std::move(firma);
    return k;
}

// The project starts with a leader and two workers. The second leader and per belong to the same
// firm but stay outside, as actor and candidate for the refusals.
class ProjectOps : public ::testing::Test {
  protected:
    // Adds members through AddMember, acting as the firm, a day before Now, so their memberships
    // are active in every test. The order fixes the positions: leader 0, ola 1, nils 2.
    void SetUp() override {
        project.Id = "P1";
        project.NameNo = "Linbakken 15";
        project.BusinessId = "F";
        for (const auto& k : {leader, ola, nils})
            ASSERT_EQ(project.AddMember(Principal::For(firm), k.get(), Now - TimeSpan::FromDays(1)).Outcome,
                      StaffOutcome::Ok);
    }
    PrincipalPtr As(const KontoPtr& k) { return Principal::For(k); }

    Project project;
    KontoPtr firm = Account("firma", "Byggmester AS", Role::Business);
    KontoPtr leader = Account("pl", "Kari", Role::Prosjektleder);
    KontoPtr strangerLeader = Account("pl2", "Trine", Role::Prosjektleder);
    KontoPtr ola = Account("ola", "Ola", Role::Arbeider);
    KontoPtr nils = Account("nils", "Nils", Role::Arbeider);
    KontoPtr per = Account("per", "Per", Role::Arbeider);
};

// Permission is checked first, then whether the person is an employee of the firm, then whether
// they are already on. The second leader has the right role, but is refused for not being on this
// project.
TEST_F(ProjectOps, AddMemberRefusalsInOrder) {
    const auto customer = Account("kunde", "Kunde", Role::Privat);  // names the firm, but is no employee
    const auto otherFirm = Account("x", "X", Role::Arbeider, "G");
    struct Case {
        PrincipalPtr by;
        const Konto* who;
        StaffOutcome outcome;
        std::string text;
    };
    const Case cases[] = {
        {As(strangerLeader), per.get(), StaffOutcome::NotPermitted,
         "Bare prosjektleder eller firmaet kan sette folk på prosjektet."},
        {As(ola), per.get(), StaffOutcome::NotPermitted,
         "Bare prosjektleder eller firmaet kan sette folk på prosjektet."},
        {nullptr, per.get(), StaffOutcome::NotPermitted,
         "Bare prosjektleder eller firmaet kan sette folk på prosjektet."},
        {As(leader), nullptr, StaffOutcome::OtherFirm, "Bare folk i firmaet kan settes på prosjektet."},
        {As(leader), customer.get(), StaffOutcome::OtherFirm,
         "Bare folk i firmaet kan settes på prosjektet."},
        {As(leader), otherFirm.get(), StaffOutcome::OtherFirm,
         "Bare folk i firmaet kan settes på prosjektet."},
        {As(leader), ola.get(), StaffOutcome::AlreadyOn, "Ola er allerede på prosjektet."},
    };
    for (const Case& c : cases) {
        // All cases run against the same project, which works because no refusal changes it.
        const StaffResult r = project.AddMember(c.by, c.who, Now);
        EXPECT_EQ(r.Outcome, c.outcome) << c.text;
        EXPECT_EQ(r.TextNo, c.text);
    }
    EXPECT_EQ(project.Members.size(), 3u);
}

TEST_F(ProjectOps, AddMemberAppendsAndAllowsARejoin) {
    const StaffResult r = project.AddMember(As(leader), per.get(), Now);
    EXPECT_EQ(r.Outcome, StaffOutcome::Ok);
    EXPECT_EQ(r.TextNo, "Per er satt på prosjektet.");
    // A reference into Members, so it is used only until the next AddMember, which can move the
    // elements.
    const auto& m = project.Members.back();
    EXPECT_EQ(m->KontoId, "per");
    EXPECT_EQ(m->ProsjektId, "P1");
    EXPECT_EQ(m->Navn, "Per");
    EXPECT_FALSE(m->ErBas);
    EXPECT_EQ(m->Fra, Now);
    EXPECT_FALSE(m->Til);

    // The end equals the instant of the next call, so the old membership is just over and does not
    // count as already on.
    m->Til = Now + TimeSpan::FromHours(1);
    EXPECT_EQ(project.AddMember(As(leader), per.get(), Now + TimeSpan::FromHours(1)).Outcome,
              StaffOutcome::Ok);
    // Three from SetUp, one for the first joining and one for the return. The ended membership is
    // kept as it was rather than reopened.
    EXPECT_EQ(project.Members.size(), 5u);
    // The firm's main account may staff without being on the project, and may itself be staffed.
    EXPECT_EQ(project.AddMember(As(firm), firm.get(), Now).Outcome, StaffOutcome::Ok);
}

// Covers the refusals, then moves the role from Ola to Nils. At most one member may hold the flag,
// so an appointment has to clear it on the previous foreman.
TEST_F(ProjectOps, AppointBasKeepsOneForeman) {
    EXPECT_EQ(project.AppointBas(As(ola), nils.get(), Now).Outcome, BasOutcome::NotPermitted);
    EXPECT_EQ(project.AppointBas(As(ola), nils.get(), Now).TextNo,
              "Bare prosjektleder eller firmaet kan utnevne bas.");
    // The leader is on the project, so the refusal comes from the role. A missing person gets the
    // same outcome.
    const BasResult notWorker = project.AppointBas(As(leader), leader.get(), Now);
    EXPECT_EQ(notWorker.Outcome, BasOutcome::NotAnArbeider);
    EXPECT_EQ(notWorker.TextNo, "Bas er en av arbeiderne på laget.");
    EXPECT_EQ(project.AppointBas(As(leader), nullptr, Now).Outcome, BasOutcome::NotAnArbeider);
    // Per is a worker, so this gets past the role check and fails on membership.
    const BasResult notMember = project.AppointBas(As(leader), per.get(), Now);
    EXPECT_EQ(notMember.Outcome, BasOutcome::NotAMember);
    EXPECT_EQ(notMember.TextNo, "Per er ikke satt på dette prosjektet.");

    const BasResult first = project.AppointBas(As(leader), ola.get(), Now);
    EXPECT_EQ(first.Outcome, BasOutcome::Ok);
    EXPECT_EQ(first.TextNo, "Ola er bas på Linbakken 15.");
    EXPECT_EQ(project.Bas(Now)->KontoId, "ola");
    EXPECT_EQ(project.AppointBas(As(firm), nils.get(), Now).Outcome, BasOutcome::Ok);
    EXPECT_EQ(project.Bas(Now)->KontoId, "nils");
    EXPECT_FALSE(project.MemberOf("ola")->ErBas);
    EXPECT_EQ(project.AppointBas(As(firm), nils.get(), Now).Outcome, BasOutcome::Ok);  // again: no change
    EXPECT_EQ(project.Bas(Now)->KontoId, "nils");

    // Without a project name, the text falls back to a general word for the project.
    project.NameNo.reset();
    EXPECT_EQ(project.AppointBas(As(leader), ola.get(), Now).TextNo, "Ola er bas på prosjektet.");
    // The appointed foreman may now assign work there, and nothing more.
    EXPECT_TRUE(Access::AllowsOn(As(ola), Can::AssignWork, &project, Now));
}

TEST_F(ProjectOps, ImportDraftRefusesARepeatedVersion) {
    // This is a reference into the project, so it is read before another version is imported.
    ModelVersion& d = project.ImportDraft("v2", "Kari", Now);
    EXPECT_TRUE(d.IsDraft);
    EXPECT_EQ(d.PublishedBy, "Kari");
    EXPECT_EQ(d.PublishedAt, Now);
    try {
        project.ImportDraft("v2", "Kari", Now);
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "version v2 already exists");
    }
    project.ImportDraft("v3", "Kari", Now);
    // The refused import added nothing, so two versions remain.
    EXPECT_EQ(project.Versions.size(), 2u);
    // With several drafts waiting, Draft gives the one imported first, which is therefore the next
    // to be published.
    EXPECT_EQ(project.Draft()->Version, "v2");
}

// Elements differ only in id, name and position along x; the size is the same for all, so only
// movement or absence can affect the comparison.
ElementPtr El(int32_t id, double x) {
    auto e = std::make_shared<Element>();
    e->Id = id;
    e->Name = "E" + std::to_string(id);
    e->CentreMm = {x, 0, 0};
    e->DimsMm = std::vector<double>{600, 2100};
    return e;
}

// Publishing is refused in turn for lack of permission, a missing draft, a suspected shift of the
// whole model and an unread report. The caller first asks with false to get the report, then
// repeats the call with true once it has been read.
TEST_F(ProjectOps, PublishInTwoSteps) {
    const ElementIndex before({El(1, 0), El(2, 0), El(3, 0)});
    // Against before, element 1 is unchanged, 2 has moved 3 mm, 3 is gone and 4 is new. This gives
    // one kept, one kept and marked, and one missing.
    const ElementIndex after({El(1, 0), El(2, 3), El(4, 0)});
    // Every element has moved by the same 900 mm, which points to a changed origin rather than to
    // changes in the building.
    const ElementIndex shifted({El(1, 900), El(2, 900), El(3, 900)});
    for (int32_t id : {1, 2, 3}) {
        auto o = std::make_shared<Observation>();
        o->ElementId = id;
        o->Verdict = Verdict::Godkjent;
        o->At = Now;
        project.Log().Add(o);
    }
    project.Members[1]->ErBas = true;  // Ola, the foreman
    const auto olaIn = As(ola);
    const PublishResult byWorker = project.Publish(olaIn, before, after, true, Now);
    EXPECT_EQ(byWorker.Outcome, PublishOutcome::NotPermitted);
    EXPECT_EQ(byWorker.TextNo, "Bare prosjektleder eller firmaet kan publisere en ny versjon.");
    // The second leader's role would allow publishing, so the text names the missing membership
    // instead of the role.
    const PublishResult byStranger = project.Publish(As(strangerLeader), before, after, true, Now);
    EXPECT_EQ(byStranger.Outcome, PublishOutcome::NotPermitted);
    EXPECT_EQ(byStranger.TextNo, "Du er ikke satt på dette prosjektet.");
    const PublishResult noDraft = project.Publish(As(leader), before, after, true, Now);
    EXPECT_EQ(noDraft.Outcome, PublishOutcome::NoDraft);
    EXPECT_EQ(noDraft.TextNo, "Ingen ny modell er importert.");
    EXPECT_FALSE(noDraft.Rows);

    project.ImportDraft("v2", "Kari", Now);
    project.ImportDraft("v3", "Kari", Now);
    // Having read the report does not get past this check: true is passed and the call is still
    // refused.
    const PublishResult datum = project.Publish(As(leader), before, shifted, true, Now);
    EXPECT_EQ(datum.Outcome, PublishOutcome::DatumSuspect);
    // Finding the text at position 0 means that the message starts with it; the rest of the
    // wording is left open.
    EXPECT_EQ(datum.TextNo.rfind("Hele modellen ser ut til å ha flyttet seg 900 mm. ", 0), 0u)
        << datum.TextNo;
    EXPECT_FALSE(datum.Rows);

    const PublishResult unread = project.Publish(As(leader), before, after, false, Now);
    EXPECT_EQ(unread.Outcome, PublishOutcome::NotReviewed);
    EXPECT_EQ(
        unread.TextNo,
        "Migreringsrapporten må leses før versjonen publiseres: 1 beholdt, 1 beholdt og merket, 1 borte i ny "
        "versjon.");
    ASSERT_TRUE(unread.Rows);
    // One row each for elements 1, 2 and 3. Element 4 has no observation to carry over and makes
    // no row.
    EXPECT_EQ(unread.Rows->size(), 3u);
    EXPECT_TRUE(project.Versions[0].IsDraft);
    EXPECT_EQ(project.Published(), nullptr);

    const auto later = Now + TimeSpan::FromMinutes(5);
    const PublishResult ok = project.Publish(As(leader), before, after, true, later);
    EXPECT_EQ(ok.Outcome, PublishOutcome::Ok);
    EXPECT_EQ(ok.TextNo, "1 beholdt, 1 beholdt og merket, 1 borte i ny versjon.");
    ASSERT_NE(project.Published(), nullptr);
    EXPECT_EQ(project.Published()->Version, "v2");
    // Publishing replaces the name given at import with the id of the acting account, and the
    // import time with the time of publishing.
    EXPECT_EQ(project.Published()->PublishedBy, "pl");
    EXPECT_EQ(project.Published()->PublishedAt, later);
    EXPECT_EQ(project.Draft()->Version, "v3");
    // The firm's main account publishes without being on the member list.
    EXPECT_EQ(project.Publish(As(firm), before, after, true, later).Outcome, PublishOutcome::Ok);
    // The second call took v3, the draft that was left.
    EXPECT_EQ(project.Published()->PublishedBy, "firma");
}

// Builds up the log step by step and reads the summary after each stage. An element's mark comes
// from its newest observation, and one without a verdict stays unknown.
TEST_F(ProjectOps, MarksAndArrivalSummary) {
    EXPECT_EQ(project.ArrivalSummaryNo(ElementIndex({})), "Ingen elementer i modellen.");
    const ElementIndex index({El(1, 0), El(2, 0), El(3, 0), El(4, 0)});
    EXPECT_EQ(project.ArrivalSummaryNo(index), "Ingen av 4 elementer er kontrollert ennå.");
    // The minute offset sets the observation's time apart from the order in which it is added to
    // the log.
    const auto add = [this](int32_t id, Verdict v, int minute) {
        auto o = std::make_shared<Observation>();
        o->ElementId = id;
        o->Verdict = v;
        o->At = Now + TimeSpan::FromMinutes(minute);
        project.Log().Add(o);
    };
    add(1, Verdict::None, 0);
    EXPECT_EQ(project.ArrivalSummaryNo(index), "Ingen av 4 elementer er kontrollert ennå.");
    add(2, Verdict::Avvik, 0);
    // Element 2 has a deviation, and 1, 3 and 4 are not yet checked. Groups with a count of zero
    // are left out of the text.
    EXPECT_EQ(project.ArrivalSummaryNo(index), "1 avvik, 3 ikke kontrollert.");
    add(3, Verdict::Godkjent, 0);
    add(3, Verdict::Avvik, -1);  // older: the approval stays current
    add(9, Verdict::Avvik, 0);   // not in this model
    const auto marks = project.ElementMarks(index);
    EXPECT_EQ(marks, (std::map<int32_t, Mark>{
                         {1, Mark::Ukjent}, {2, Mark::Avvik}, {3, Mark::Godkjent}, {4, Mark::Ukjent}}));
    // Elements 1 and 4 are the two unchecked ones. The observation for element 9 is not counted,
    // since the index decides which elements are summed up.
    EXPECT_EQ(project.ArrivalSummaryNo(index), "1 avvik, 2 ikke kontrollert, 1 godkjent.");
    // One minute after the earlier observations, so these approvals become current, including the
    // one that replaces the deviation on element 2.
    add(1, Verdict::Godkjent, 1);
    add(4, Verdict::Godkjent, 1);
    add(2, Verdict::Godkjent, 1);
    EXPECT_EQ(project.ArrivalSummaryNo(index), "4 godkjent.");
}

}  // namespace
}  // namespace tommerly::core
