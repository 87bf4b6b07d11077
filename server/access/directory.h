#pragma once

#include <memory>
#include <mutex>
#include <string_view>

#include "core/common/date_time_offset.h"
#include "core/org/principal.h"
#include "core/org/project.h"
#include "server/org/org_snapshot.h"
#include "server/org/org_store.h"

namespace tommerly::server {

// The organisation the service decides rights on, as the database holds it: the same firms, accounts,
// projects and memberships the app runs on. It keeps the last snapshot it read and reads a new one when a
// change (by this service or by a command run beside it) raised the store's generation, so handler
// threads share one unchanging snapshot at a time.
class Directory {
  public:
    explicit Directory(OrgStore& store) : _store(store) {}

    // The organisation now. Throws StoreError.
    std::shared_ptr<const OrgSnapshot> Current() const;

    // The principal of an account at `now`, without a project; nullptr for an id nobody has.
    core::PrincipalPtr SignIn(std::string_view accountId, const core::DateTimeOffset& now) const;
    // nullptr for an id no project has.
    std::shared_ptr<const core::Project> FindProject(std::string_view projectId) const;

    OrgStore& Store() const { return _store; }

  private:
    OrgStore& _store;
    mutable std::mutex _lock;
    mutable std::shared_ptr<const OrgSnapshot> _current;
};

}  // namespace tommerly::server
