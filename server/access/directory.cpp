#include "server/access/directory.h"

namespace tommerly::server {

core::PrincipalPtr Directory::SignIn(std::string_view accountId, const core::DateTimeOffset& now) const {
    for (const auto& k : _org.Kontoer)
        if (k->Id == accountId) return core::Principal::For(k);
    // A guest has no stored account: it is made at admission, so the persona that admits it is asked.
    for (const auto& persona : _org.Personas) {
        core::PrincipalPtr p = persona.SignIn(now);
        if (p && p->Role() == core::Role::Gjest && p->UserId() == accountId) return p;
    }
    return nullptr;
}

const core::Project* Directory::FindProject(std::string_view projectId) const {
    for (const auto& p : _org.Projects)
        if (p->Id == projectId) return p.get();
    return nullptr;
}

}  // namespace tommerly::server
