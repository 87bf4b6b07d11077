/*
 * Checks who may do what, when and where. Most tests build a Konto with Account, wrap it with
 * Principal::For and add a PaaProsjekt through With, or let Access::Open find one in a Project,
 * before asking Access at a given instant. The role sets the widest possible grant; membership,
 * end times, firm and show house then narrow it, while the foreman flag adds one permission.
 * Account and membership are shared objects, so some tests change them after the principal is
 * built and expect the next check to notice.
 */
#include "core/org/access.h"

#include <gtest/gtest.h>

#include <string>

namespace tommerly::core {
namespace {

// A fixed instant, 10:00 UTC, passed to each check that depends on time, so results do not vary
// with the clock. Boundary tests shift it by TimeSpan(1).
const DateTimeOffset Now = DateTimeOffset::FromParts(2026, 5, 4, 12, 0, 0, TimeSpan::FromHours(2));
// The order must match the letters in the grants column of the matrix, because one index is used
// for both. Swapping two roles here would compare each with the other's grants.
const Role Roles[] = {Role::Business, Role::Prosjektleder, Role::Arbeider, Role::Privat, Role::Gjest};

// The id doubles as the display name. The default firm "F" is also the firm that owns the
// fixture's project, and passing std::nullopt makes an account with no firm at all. No end time is
// set, so the account counts as active until a test sets Til.
KontoPtr Account(const char* id, Role role, std::optional<std::string> firma = "F") {
    auto k = std::make_shared<Konto>();
    k->Id = id;
    k->Navn = id;
    k->Rolle = role;
    k->FirmaId = std::move(firma);
    return k;
}

// The membership is for project "P1", and it has neither start nor end, so it is active at each
// instant until a test sets Fra or Til. The konto argument must equal the account's id for the
// membership to count.
PaaProsjektPtr Membership(const std::string& konto, bool bas = false) {
    auto m = std::make_shared<PaaProsjekt>();
    m->KontoId = konto;
    m->ProsjektId = "P1";
    m->Navn = konto;
    m->ErBas = bas;
    return m;
}

// Runs each permission against each role in three states: without a membership, with an ordinary
// one, and with a foreman's. For RecordObservation and Arbeider the table says Y, yet the bare
// principal is refused because the permission is project-scoped; with a membership it is allowed.
TEST(Access, MatrixForEveryRoleAndPermission) {
    struct Row {
        Can what;
        // True when the permission also needs an active membership, false when the role alone
        // settles it.
        bool projectScoped;
        const char* grants;  // Business, Prosjektleder, Arbeider, Privat, Gjest
    };
    const Row rows[] = {
        {Can::ViewProject, true, "YYYNN"},
        {Can::RecordObservation, true, "YYYNN"},
        {Can::AddNote, true, "YYYNN"},
        {Can::ViewOthersNotes, true, "YYYNN"},
        {Can::CloseAvvik, true, "YYNNN"},
        {Can::PublishVersion, true, "YYNNN"},
        {Can::AssignWork, true, "YYNNN"},
        {Can::StaffProject, true, "YYNNN"},
        {Can::AssignBas, true, "YYNNN"},
        {Can::ViewShowcase, false, "YYNYY"},
        {Can::ViewCatalogue, false, "YYNYN"},
        {Can::ConfigureTilvalg, false, "YYNYY"},
        {Can::ViewEstimatedPrice, false, "YYNYY"},
        {Can::ViewCostPrice, false, "YYNNN"},
        {Can::EditPriceList, false, "YYNNN"},
        {Can::InviteGuest, false, "YYNNN"},
        {Can::InviteMember, false, "YYNNN"},
        {Can::ManageMembers, false, "YNNNN"},
        {Can::CreateProject, false, "YYNNN"},
    };
    // A permission added to Can, with CanCount raised, stops the test here until a row states its
    // grants.
    ASSERT_EQ(std::size(rows), static_cast<size_t>(CanCount));
    for (const Row& row : rows) {
        EXPECT_EQ(Access::ProjectScoped().contains(row.what), row.projectScoped)
            << static_cast<int>(row.what);
        // Together with the check above, this proves that the permission sits in exactly one of
        // the two sets: if ProjectScoped holds it, AccountScoped must not, and the other way
        // round.
        EXPECT_NE(Access::AccountScoped().contains(row.what), row.projectScoped)
            << static_cast<int>(row.what);
        for (size_t r = 0; r < std::size(Roles); ++r) {
            const bool expected = row.grants[r] == 'Y';
            const std::string at = "permission " + std::to_string(static_cast<int>(row.what)) + ", role " +
                                   std::to_string(static_cast<int>(Roles[r]));
            // RoleGrants is the plain table lookup. It takes no principal, time or membership, so
            // scope plays no part in the expected value here.
            EXPECT_EQ(Access::RoleGrants(Roles[r], row.what), expected) << at;
            const auto account = Account("k", Roles[r]);
            // The account id "k" matches the id given to Membership below. With another id,
            // project-scoped permissions would be refused for that reason and the matrix would
            // prove nothing.
            const auto bare = Principal::For(account);
            const auto inside = bare->With(Membership("k"));
            // Project-scoped permissions need a membership; account-scoped ones ignore it.
            EXPECT_EQ(Access::Allows(bare, row.what, Now), expected && !row.projectScoped) << at;
            EXPECT_EQ(Access::Allows(inside, row.what, Now), expected) << at;
            // The foreman flag widens only a worker's grants, and only by AssignWork.
            const bool asBas = expected || (Roles[r] == Role::Arbeider && row.what == Can::AssignWork);
            // AssignWork has the row YYNNN. For Arbeider the flag turns the N into an allowed
            // result; Prosjektleder was allowed already, and Privat stays refused even with the
            // flag set.
            EXPECT_EQ(Access::Allows(bare->With(Membership("k", true)), row.what, Now), asBas) << at;
        }
    }
    // Numbers outside the enums are granted nothing. With 19 permissions counted from 0, the value
    // 19 is the first one past the end, so even the firm's own role is refused.
    EXPECT_FALSE(Access::RoleGrants(static_cast<Role>(5), Can::ViewShowcase));
    EXPECT_FALSE(Access::RoleGrants(Role::Business, static_cast<Can>(19)));
    EXPECT_EQ(Access::PriceCapabilities(),
              (std::set<Can>{Can::ViewCatalogue, Can::ConfigureTilvalg, Can::ViewEstimatedPrice,
                             Can::ViewCostPrice, Can::EditPriceList}));
}

// Staff here is a question of role alone; no firm or end time is consulted. A number that matches
// no role must come out as not staff.
TEST(Access, StaffAreTheFirmsOwnRoles) {
    EXPECT_TRUE(Access::IsStaff(Role::Business));
    EXPECT_TRUE(Access::IsStaff(Role::Prosjektleder));
    EXPECT_TRUE(Access::IsStaff(Role::Arbeider));
    EXPECT_FALSE(Access::IsStaff(Role::Privat));
    EXPECT_FALSE(Access::IsStaff(Role::Gjest));
    EXPECT_FALSE(Access::IsStaff(static_cast<Role>(-1)));
}

// The role table grants a Prosjektleder all the permissions asked for here, so each refusal in
// this test comes from the membership or its dates, or from there being no principal.
TEST(Access, ProjectPermissionsNeedTheirOwnActiveMembership) {
    const auto leader = Principal::For(Account("pl", Role::Prosjektleder));
    EXPECT_FALSE(Access::Allows(leader, Can::RecordObservation, Now));
    EXPECT_TRUE(Access::Allows(leader, Can::CreateProject, Now));
    EXPECT_TRUE(Access::Allows(leader, Can::InviteGuest, Now));
    // Holding a membership is not enough: its KontoId must be the principal's own id.
    EXPECT_FALSE(Access::Allows(leader->With(Membership("someone-else")), Can::ViewProject, Now));

    // A membership runs from Fra, included, to Til, excluded. At Til itself the access is gone,
    // and TimeSpan(1) earlier it is still there; at Fra it has begun, and TimeSpan(1) earlier it
    // has not.
    auto ended = Membership("pl");
    ended->Til = Now;
    EXPECT_FALSE(Access::Allows(leader->With(ended), Can::ViewProject, Now));
    EXPECT_TRUE(Access::Allows(leader->With(ended), Can::ViewProject, Now - TimeSpan(1)));
    auto later = Membership("pl");
    later->Fra = Now;
    EXPECT_TRUE(Access::Allows(leader->With(later), Can::ViewProject, Now));
    EXPECT_FALSE(Access::Allows(leader->With(later), Can::ViewProject, Now - TimeSpan(1)));
    EXPECT_FALSE(Access::Allows(nullptr, Can::ViewShowcase, Now));
}

// The principal must read the live account and membership rather than values taken when it was
// built. If it kept copies of the end times, someone removed during a session would retain access
// until a new principal was made.
TEST(Access, EndingAnAccountOrMembershipTakesEffectAtOnce) {
    const auto account = Account("ola", Role::Arbeider);
    const auto membership = Membership("ola");
    const auto inside = Principal::For(account)->With(membership);
    EXPECT_TRUE(Access::Allows(inside, Can::RecordObservation, Now));
    membership->Til = Now;
    EXPECT_FALSE(Access::Allows(inside, Can::RecordObservation, Now));
    // The membership is made active again so that the refusals that follow can come only from the
    // account's own end.
    membership->Til.reset();
    account->Til = Now;
    EXPECT_TRUE(inside->Expired(Now));
    EXPECT_FALSE(Access::Allows(inside, Can::RecordObservation, Now));
    // The account's end is exclusive, like the membership's, and the answer depends on the instant
    // asked about, not on the fact that an end has been set.
    EXPECT_TRUE(Access::Allows(inside, Can::RecordObservation, Now - TimeSpan(1)));
}

class ProjectAccess : public ::testing::Test {
  protected:
    // The worker becomes Members[0] and the leader Members[1]; later tests use these positions.
    // The firm's main account and the second leader are left out on purpose, since their tests
    // depend on not being listed.
    void SetUp() override {
        project.Id = "P1";
        project.BusinessId = "F";
        for (const auto& k : {worker, leader})
            project.Members.push_back(Membership(k->Id));
    }
    Project project;
    KontoPtr firm = Account("firma", Role::Business);
    // Same role as firm but in firm "G", so only the firm can explain a different answer.
    KontoPtr otherFirm = Account("annet", Role::Business, "G");
    KontoPtr leader = Account("pl", Role::Prosjektleder);
    // Belongs to the owning firm and has a leader's role, but is not on the project.
    KontoPtr strangerLeader = Account("pl2", Role::Prosjektleder);
    KontoPtr worker = Account("ola", Role::Arbeider);
};

// A Business account of the owning firm needs no entry in Members. Access::Open makes a membership
// for it, with the account's id and name, so that later project checks work as they do for others.
TEST_F(ProjectAccess, TheFirmEntersItsOwnProjectsOnly) {
    const auto p = Principal::For(firm);
    EXPECT_TRUE(Access::InProject(p, &project, Now));
    EXPECT_TRUE(Access::AllowsOn(p, Can::PublishVersion, &project, Now));
    const auto inside = Access::Open(p, &project, Now);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->ProjectId(), "P1");
    EXPECT_EQ(inside->PaaProsjekt()->KontoId, "firma");
    EXPECT_EQ(inside->PaaProsjekt()->Navn, "firma");
    EXPECT_FALSE(inside->ErBas());
    EXPECT_EQ(project.Members.size(), 2u);  // the membership made on the spot is not added

    // Being a Business account gives nothing in another firm's project, and Open answers with a
    // null principal instead of one without a membership.
    const auto other = Principal::For(otherFirm);
    EXPECT_FALSE(Access::InProject(other, &project, Now));
    EXPECT_EQ(Access::Open(other, &project, Now), nullptr);
    EXPECT_FALSE(Access::AllowsOn(other, Can::ViewProject, &project, Now));
}

// The owning firm's other roles get in only through the member list. The private account at the
// end shares the id "ola" with a listed worker, so its role is what keeps it out.
TEST_F(ProjectAccess, OthersNeedAnActiveMembership) {
    const auto stranger = Principal::For(strangerLeader);
    EXPECT_FALSE(Access::InProject(stranger, &project, Now));
    // The loop includes account-scoped permissions. A leader may CreateProject when asked through
    // Allows, but AllowsOn still refuses it on a project that the leader cannot enter.
    for (int i = 0; i < CanCount; ++i)
        EXPECT_FALSE(Access::AllowsOn(stranger, static_cast<Can>(i), &project, Now)) << i;

    const auto pl = Access::Open(Principal::For(leader), &project, Now);
    ASSERT_TRUE(pl);
    // Open attaches the very object from the member list, not a copy, so a later change to it
    // reaches principals already opened.
    EXPECT_EQ(pl->PaaProsjekt(), project.Members[1]);
    EXPECT_TRUE(Access::Allows(pl, Can::StaffProject, Now));
    EXPECT_FALSE(Access::Allows(pl->Close(), Can::StaffProject, Now));
    EXPECT_EQ(pl->Close()->ProjectId(), std::nullopt);
    EXPECT_EQ(Access::InProject(Principal::For(leader), nullptr, Now), false);

    // A private account never enters, even one that names the firm.
    EXPECT_FALSE(Access::InProject(Principal::For(Account("ola", Role::Privat)), &project, Now));
}

// The same principal is asked again after each change to the member list, so AllowsOn has to look
// up the membership on every call.
TEST_F(ProjectAccess, TheForemanGrantIsForWorkersOnly) {
    const auto w = Principal::For(worker);
    EXPECT_FALSE(Access::AllowsOn(w, Can::AssignWork, &project, Now));
    project.Members[0]->ErBas = true;
    EXPECT_TRUE(Access::AllowsOn(w, Can::AssignWork, &project, Now));
    EXPECT_FALSE(Access::AllowsOn(w, Can::StaffProject, &project, Now));
    EXPECT_TRUE(Access::Open(w, &project, Now)->ErBas());
    // The foreman flag is still set here, but it has no effect once the membership has ended.
    project.Members[0]->Til = Now;
    EXPECT_FALSE(Access::AllowsOn(w, Can::AssignWork, &project, Now));

    // A foreman flag on a leader is harmless: AssignWork was granted by the role already, and
    // ManageMembers stays with Business.
    project.Members[1]->ErBas = true;
    const auto pl = Access::Open(Principal::For(leader), &project, Now);
    EXPECT_TRUE(Access::Allows(pl, Can::AssignWork, Now));
    EXPECT_FALSE(Access::Allows(pl, Can::ManageMembers, Now));
}

// A guest has no stored account, so Principal::Guest builds one from the code, with the id
// "guest:" plus that code. The firm is kept in GjestAvFirmaId while BusinessId stays unset, so a
// guest is tied to a firm without belonging to it.
TEST(Access, GuestsExpireAtTheirEnd) {
    const auto until = Now + TimeSpan::FromHours(8);
    const auto g = Principal::Guest("ABC", "F", "H1", until);
    EXPECT_EQ(g->UserId(), "guest:ABC");
    EXPECT_EQ(g->Konto()->Navn, "Gjest");
    EXPECT_EQ(g->Role(), Role::Gjest);
    EXPECT_FALSE(g->BusinessId());
    EXPECT_EQ(g->ShowcaseId(), "H1");
    EXPECT_EQ(g->GjestAvFirmaId(), "F");
    EXPECT_EQ(g->ExpiresAt(), until);
    EXPECT_TRUE(g->Konto()->Visningshus.empty());
    // The end is exclusive: at 20:00 sharp the eight-hour visit is over, and one second before it
    // still works.
    EXPECT_TRUE(g->Expired(until));
    EXPECT_FALSE(Access::Allows(g, Can::ViewShowcase, until));
    EXPECT_TRUE(Access::Allows(g, Can::ViewShowcase, until - TimeSpan::FromSeconds(1)));
    // Refused by role, not by time, since ViewCatalogue has N for Gjest while the guest is still
    // valid.
    EXPECT_FALSE(Access::Allows(g, Can::ViewCatalogue, until - TimeSpan::FromSeconds(1)));
    // Guest fields and expiry survive entering and leaving.
    const auto moved = g->With(Membership("guest:ABC"))->Close();
    EXPECT_EQ(moved->ExpiresAt(), until);
    EXPECT_EQ(moved->ShowcaseId(), "H1");
    EXPECT_EQ(Principal::For(nullptr), nullptr);
}

// The account must have a staff role and a firm, and the firm ids must match exactly, including
// case. A private account that names the firm does not count as part of it.
TEST(Access, SameFirmIsForStaffWithAFirm) {
    EXPECT_TRUE(Access::SameFirm(Principal::For(Account("a", Role::Arbeider)), "F"));
    EXPECT_FALSE(Access::SameFirm(Principal::For(Account("a", Role::Arbeider)), "f"));
    EXPECT_FALSE(Access::SameFirm(Principal::For(Account("a", Role::Privat)), "F"));
    EXPECT_FALSE(Access::SameFirm(Principal::For(Account("a", Role::Arbeider, "")), ""));
    EXPECT_FALSE(Access::SameFirm(Principal::For(Account("a", Role::Arbeider, std::nullopt)), "F"));
    EXPECT_FALSE(Access::SameFirm(nullptr, "F"));
}

// Each role reaches a show house in its own way: a guest through firm and house id, a private
// customer through a list of houses or a public house, and staff through their firm.
TEST(Access, ShowHousesByRole) {
    Showcase a{"A", "F", "Hus A", "", false, "", std::nullopt};
    Showcase b{"B", "F", "Hus B", "", false, "", std::nullopt};
    // Shares its id with house a but belongs to "G" and is public, so it catches any check that
    // compares ids without the firm or lets everyone into public houses.
    Showcase aOfOther{"A", "G", "Hus A", "", true, "", std::nullopt};
    const auto guest = Principal::Guest("C", "F", "A", Now + TimeSpan::FromHours(1));
    EXPECT_TRUE(Access::InShowcase(guest, &a, Now));
    EXPECT_FALSE(Access::InShowcase(guest, &b, Now));
    EXPECT_FALSE(Access::InShowcase(guest, &aOfOther, Now));
    EXPECT_FALSE(Access::InShowcase(guest, &a, Now + TimeSpan::FromHours(1)));

    const auto customer = Account("kunde", Role::Privat, std::nullopt);
    // The list holds house ids, and this customer has no firm, so "B" opens by id alone.
    customer->Visningshus = {"B"};
    const auto c = Principal::For(customer);
    EXPECT_FALSE(Access::InShowcase(c, &a, Now));
    EXPECT_TRUE(Access::InShowcase(c, &b, Now));
    EXPECT_TRUE(Access::InShowcase(c, &aOfOther, Now));  // public

    const auto w = Principal::For(Account("ola", Role::Arbeider));
    EXPECT_TRUE(Access::InShowcase(w, &a, Now));
    // Public houses are open to private customers, but not to staff of another firm.
    EXPECT_FALSE(Access::InShowcase(w, &aOfOther, Now));
    EXPECT_FALSE(Access::InShowcase(w, nullptr, Now));
    // An unknown role is refused even at a public house.
    EXPECT_FALSE(Access::InShowcase(Principal::For(Account("x", static_cast<Role>(9))), &aOfOther, Now));
}

// Business may bring in leaders and workers, a leader only workers, and nobody may create another
// Business account this way. Removal is stricter: a leader who may invite a worker still may not
// remove one.
TEST(Access, InvitingAndRemovingMembers) {
    const auto firm = Principal::For(Account("firma", Role::Business));
    const auto pl = Principal::For(Account("pl", Role::Prosjektleder));
    const auto w = Principal::For(Account("ola", Role::Arbeider));
    struct Case {
        PrincipalPtr by;
        Role newRole;
        bool may;
    };
    const Case invites[] = {
        {firm, Role::Prosjektleder, true}, {firm, Role::Arbeider, true}, {firm, Role::Business, false},
        {firm, Role::Privat, false},       {firm, Role::Gjest, false},   {pl, Role::Arbeider, true},
        {pl, Role::Prosjektleder, false},  {w, Role::Arbeider, false},   {nullptr, Role::Arbeider, false},
    };
    for (const Case& c : invites)
        EXPECT_EQ(Access::MayInvite(c.by, c.newRole, Now), c.may)
            << (c.by ? c.by->UserId() : "none") << " -> " << static_cast<int>(c.newRole);

    const auto ownLeader = Account("pl", Role::Prosjektleder);
    // MayRemove takes a raw pointer. The accounts built inside the calls below live until their
    // full expression ends, which is long enough for the check.
    EXPECT_TRUE(Access::MayRemove(firm, ownLeader.get(), Now));
    EXPECT_TRUE(Access::MayRemove(firm, Account("ola", Role::Arbeider).get(), Now));
    EXPECT_FALSE(Access::MayRemove(firm, Account("firma2", Role::Business).get(), Now));
    // The firm's main account cannot remove itself.
    EXPECT_FALSE(Access::MayRemove(firm, firm->Konto().get(), Now));
    EXPECT_FALSE(Access::MayRemove(firm, Account("pl9", Role::Prosjektleder, "G").get(), Now));
    EXPECT_FALSE(Access::MayRemove(pl, Account("ola", Role::Arbeider).get(), Now));
    EXPECT_FALSE(Access::MayRemove(firm, nullptr, Now));
}

TEST(Access, GuestFieldsCompareExactly) {
    // Vectors are compared, so the order of the fields is part of what is tested as well as their
    // names.
    EXPECT_EQ(Access::GuestVisibleFields(),
              (std::vector<std::string>{"geometry", "layers", "guest_visible_options", "estimated_price",
                                        "business_name"}));
    EXPECT_TRUE(Access::GuestMaySee("layers"));
    EXPECT_FALSE(Access::GuestMaySee("Layers"));
    EXPECT_FALSE(Access::GuestMaySee("cost_price"));
    EXPECT_FALSE(Access::GuestMaySee(""));
}

}  // namespace
}  // namespace tommerly::core
