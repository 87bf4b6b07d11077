#include "server/access/directory.h"

namespace tommerly::server {

std::shared_ptr<const OrgSnapshot> Directory::Current() const {
    const int64_t generation = _store.Generation();
    {
        std::lock_guard guard(_lock);
        if (_current && _current->Generation == generation) return _current;
    }
    // Read outside the lock: two threads may both read a new generation, and either result serves.
    std::shared_ptr<const OrgSnapshot> fresh = _store.Load();
    std::lock_guard guard(_lock);
    if (!_current || fresh->Generation >= _current->Generation) _current = fresh;
    return _current;
}

core::PrincipalPtr Directory::SignIn(std::string_view accountId, const core::DateTimeOffset&) const {
    const auto org = Current();
    const core::KontoPtr k = org->Account(accountId);
    if (!k) return nullptr;
    // The principal keeps the snapshot's account alive; the snapshot itself may go.
    return core::Principal::For(k);
}

std::shared_ptr<const core::Project> Directory::FindProject(std::string_view projectId) const {
    return Current()->Project(projectId);
}

}  // namespace tommerly::server
