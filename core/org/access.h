#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time_offset.h"
#include "core/org/can.h"
#include "core/org/konto.h"
#include "core/org/principal.h"
#include "core/org/project.h"
#include "core/org/role.h"
#include "core/org/showcase.h"

namespace tommerly::core {

// Who may do what. Every rule is total: a missing argument or a value outside its enumeration answers false
// (or nullptr), never an error. Rules that depend on time take `now` from the caller.
class Access {
  public:
    // The role-to-permission matrix.
    static const std::map<Role, std::set<Can>>& Grants();
    // Count only while the principal carries an active membership of the project.
    static const std::set<Can>& ProjectScoped();
    // Follow from the account's role alone.
    static const std::set<Can>& AccountScoped();
    static const std::set<Can>& PriceCapabilities();
    // What a foreman gets on top of the worker's grants.
    static const std::set<Can>& BasGrants();
    static const std::vector<std::string>& GuestVisibleFields();

    static bool RoleGrants(Role r, Can what);
    static bool IsStaff(Role r);

    // The central check: not expired; project-scoped permissions need the principal's own active
    // membership (a foreman worker gains the bas grants there); then the matrix.
    static bool Allows(const PrincipalPtr& p, Can what, const DateTimeOffset& now);
    // Staff of exactly this firm (private and guest accounts are never in a firm); false for an empty id.
    static bool SameFirm(const PrincipalPtr& p, std::string_view firmaId);
    static bool InProject(const PrincipalPtr& p, const Project* pr, const DateTimeOffset& now);
    // The principal to use inside `pr`, holding the account's active membership; the firm's main account gets
    // a fresh membership that is not added to the project. nullptr when not InProject.
    static PrincipalPtr Open(const PrincipalPtr& p, const Project* pr, const DateTimeOffset& now);
    static bool AllowsOn(const PrincipalPtr& p, Can what, const Project* pr, const DateTimeOffset& now);
    static bool InShowcase(const PrincipalPtr& p, const Showcase* s, const DateTimeOffset& now);
    static bool MayInvite(const PrincipalPtr& p, Role newRole, const DateTimeOffset& now);
    static bool MayRemove(const PrincipalPtr& p, const Konto* target, const DateTimeOffset& now);
    static bool GuestMaySee(std::string_view field);
};

}  // namespace tommerly::core
