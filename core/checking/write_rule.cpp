#include "core/checking/write_rule.h"

#include "core/org/access.h"

namespace tommerly::core {

bool WriteRule::Allows(const PrincipalPtr& who, const Project* openProject, const DateTimeOffset& now) {
    if (!who) return true;
    if (!openProject || who->ProjectId() != openProject->Id) return false;
    return Access::Allows(who, Can::RecordObservation, now);
}

}  // namespace tommerly::core
