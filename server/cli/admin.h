#pragma once

#include "core/common/date_time_offset.h"
#include "server/cli/service_command.h"

namespace tommerly::server {

// The admin commands run on the service machine against its database: set a firm up from nothing, invite
// its people, make projects, import and publish model versions, add show houses. Each one asks the core's
// rules through OrgService and prints what was done; a refusal prints the rules' sentence on the error
// output and gives exit status 1.
struct Admin {
    static int Run(const ServiceCommand& c, const core::DateTimeOffset& now);
};

}  // namespace tommerly::server
