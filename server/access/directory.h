#pragma once

#include <string_view>

#include "core/common/date_time_offset.h"
#include "core/org/demo_org.h"
#include "core/org/principal.h"
#include "core/org/project.h"

namespace tommerly::server {

// The organisation the service decides rights on: the same firms, accounts, projects and memberships the
// app runs on. Read-only once the service runs, so handler threads share it without a lock.
class Directory {
  public:
    explicit Directory(core::DemoOrg org) : _org(std::move(org)) {}

    // The principal of an account at `now`, without a project: an account of the organisation by its id, or
    // the demo guest by its "guest:" id (admitted afresh, as the app does at every switch). nullptr for an
    // id nobody has.
    core::PrincipalPtr SignIn(std::string_view accountId, const core::DateTimeOffset& now) const;
    // nullptr for an id no project has.
    const core::Project* FindProject(std::string_view projectId) const;

    const core::DemoOrg& Org() const { return _org; }

  private:
    core::DemoOrg _org;
};

}  // namespace tommerly::server
