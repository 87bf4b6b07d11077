/*
 * Answers permission questions from fixed tables, the principal and the records passed in. Allows
 * is the central check; InProject and InShowcase decide entry, and Open joins the two by giving
 * the principal the membership that project permissions require. The tables are built on first use
 * and shared afterwards.
 */
#include "core/org/access.h"

#include <algorithm>

namespace tommerly::core {

const std::map<Role, std::set<Can>>& Access::Grants() {
    static const std::map<Role, std::set<Can>> grants = [] {
        std::set<Can> all;
        // Relies on the permissions being numbered from 0 without gaps. A newly added one goes to
        // the main account and the project leader at once, unless it is erased below.
        for (int i = 0; i < CanCount; ++i)
            all.insert(static_cast<Can>(i));
        std::set<Can> leader = all;
        leader.erase(Can::ManageMembers);
        return std::map<Role, std::set<Can>>{
            {Role::Business, all},
            {Role::Prosjektleder, leader},
            {Role::Arbeider, {Can::ViewProject, Can::RecordObservation, Can::AddNote, Can::ViewOthersNotes}},
            {Role::Privat,
             {Can::ViewShowcase, Can::ViewCatalogue, Can::ConfigureTilvalg, Can::ViewEstimatedPrice}},
            {Role::Gjest, {Can::ViewShowcase, Can::ConfigureTilvalg, Can::ViewEstimatedPrice}},
        };
    }();
    return grants;
}

// A permission listed here is refused by Allows without a membership, even if the role's grants
// include it.
const std::set<Can>& Access::ProjectScoped() {
    static const std::set<Can> s{Can::ViewProject,     Can::RecordObservation, Can::AddNote,
                                 Can::ViewOthersNotes, Can::CloseAvvik,        Can::PublishVersion,
                                 Can::AssignWork,      Can::StaffProject,      Can::AssignBas};
    return s;
}

const std::set<Can>& Access::AccountScoped() {
    static const std::set<Can> s{Can::ViewShowcase,       Can::ViewCatalogue, Can::ConfigureTilvalg,
                                 Can::ViewEstimatedPrice, Can::ViewCostPrice, Can::EditPriceList,
                                 Can::InviteGuest,        Can::InviteMember,  Can::ManageMembers,
                                 Can::CreateProject};
    return s;
}

const std::set<Can>& Access::PriceCapabilities() {
    static const std::set<Can> s{Can::ViewCatalogue, Can::ConfigureTilvalg, Can::ViewEstimatedPrice,
                                 Can::ViewCostPrice, Can::EditPriceList};
    return s;
}

const std::set<Can>& Access::BasGrants() {
    static const std::set<Can> s{Can::AssignWork};
    return s;
}

const std::vector<std::string>& Access::GuestVisibleFields() {
    static const std::vector<std::string> fields{"geometry", "layers", "guest_visible_options",
                                                 "estimated_price", "business_name"};
    return fields;
}

// A role missing from the matrix has no grants.
bool Access::RoleGrants(Role r, Can what) {
    const auto it = Grants().find(r);
    return it != Grants().end() && it->second.contains(what);
}

bool Access::IsStaff(Role r) {
    // Unsigned, so a value outside the enumeration is never staff.
    return static_cast<uint32_t>(r) < 3;
}

bool Access::Allows(const PrincipalPtr& p, Can what, const DateTimeOffset& now) {
    if (!p || p->Expired(now)) return false;
    if (ProjectScoped().contains(what)) {
        const auto& m = p->PaaProsjekt();
        // The membership must belong to this very account, so one made out to somebody else gives
        // nothing.
        if (!m || !m->ActiveAt(now) || m->KontoId != p->UserId()) return false;
        // A foreman worker gets AssignWork here; asking for CloseAvvik goes on to the matrix,
        // which refuses a worker.
        if (m->ErBas && p->Role() == Role::Arbeider && BasGrants().contains(what)) return true;
    }
    return RoleGrants(p->Role(), what);
}

bool Access::SameFirm(const PrincipalPtr& p, std::string_view firmaId) {
    if (!p || p->Role() == Role::Privat || p->Role() == Role::Gjest || firmaId.empty()) return false;
    return p->BusinessId() && *p->BusinessId() == firmaId;
}

// The firm is compared before the role, so even a main account stays within its own firm's
// projects.
bool Access::InProject(const PrincipalPtr& p, const Project* pr, const DateTimeOffset& now) {
    if (!p || !pr || p->Expired(now) || !SameFirm(p, pr->BusinessId)) return false;
    if (p->Role() == Role::Business) return true;
    return pr->ActiveMemberOf(p->UserId(), now) != nullptr;
}

PrincipalPtr Access::Open(const PrincipalPtr& p, const Project* pr, const DateTimeOffset& now) {
    if (!InProject(p, pr, now)) return nullptr;
    std::shared_ptr<const PaaProsjekt> m = pr->ActiveMemberOf(p->UserId(), now);
    if (!m) {
        // The firm's main account may enter any of the firm's projects without being staffed on it.
        auto fresh = std::make_shared<PaaProsjekt>();
        // The membership carries the account's own id, because Allows compares that id with the
        // principal's.
        fresh->KontoId = p->UserId();
        fresh->Navn = p->Konto()->Navn;
        fresh->ProsjektId = pr->Id;
        m = std::move(fresh);
    }
    return p->With(std::move(m));
}

// Goes through Open first, so the answer rests on the membership of `pr` and not on one the
// principal already carried.
bool Access::AllowsOn(const PrincipalPtr& p, Can what, const Project* pr, const DateTimeOffset& now) {
    const PrincipalPtr inside = Open(p, pr, now);
    return inside && Allows(inside, what, now);
}

bool Access::InShowcase(const PrincipalPtr& p, const Showcase* s, const DateTimeOffset& now) {
    if (!p || !s || p->Expired(now)) return false;
    switch (p->Role()) {
        case Role::Privat: {
            if (s->Offentlig) return true;
            const auto& given = p->Konto()->Visningshus;
            return std::find(given.begin(), given.end(), s->Id) != given.end();
        }
        case Role::Gjest:
            // The house and the firm that invited the guest must both match.
            return p->ShowcaseId() == s->Id && p->GjestAvFirmaId() == s->FirmaId;
        case Role::Business:
        case Role::Prosjektleder:
        case Role::Arbeider:
            return SameFirm(p, s->FirmaId);
    }
    // Reached only by a role value outside the enumeration.
    return false;
}

// The grant alone isn't enough: the new role must also rank below the inviter's, so nobody can
// invite another main account.
bool Access::MayInvite(const PrincipalPtr& p, Role newRole, const DateTimeOffset& now) {
    if (!Allows(p, Can::InviteMember, now)) return false;
    if (p->Role() == Role::Business) return newRole == Role::Prosjektleder || newRole == Role::Arbeider;
    if (p->Role() == Role::Prosjektleder) return newRole == Role::Arbeider;
    return false;
}

bool Access::MayRemove(const PrincipalPtr& p, const Konto* target, const DateTimeOffset& now) {
    if (!target || !Allows(p, Can::ManageMembers, now)) return false;
    // A target without a firm yields an empty id, which SameFirm refuses.
    if (!SameFirm(p, target->FirmaId.value_or(""))) return false;
    // Keeps main accounts, and the caller's own account, from being removed.
    return target->Rolle != Role::Business && target->Id != p->UserId();
}

// The match is exact, so a field that is not listed stays hidden until it is added.
bool Access::GuestMaySee(std::string_view field) {
    const auto& fields = GuestVisibleFields();
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

}  // namespace tommerly::core
