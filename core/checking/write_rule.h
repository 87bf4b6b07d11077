#pragma once

#include "core/common/date_time_offset.h"
#include "core/org/principal.h"
#include "core/org/project.h"

namespace tommerly::core {

// Who may add an observation to a project's log on this device: nobody signed in (a device that was never
// signed in keeps its own log), or a principal inside the open project with the right to record.
struct WriteRule {
    static bool Allows(const PrincipalPtr& who, const Project* openProject, const DateTimeOffset& now);
};

}  // namespace tommerly::core
