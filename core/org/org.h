#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/date_time_offset.h"
#include "core/org/konto.h"
#include "core/org/paa_prosjekt.h"
#include "core/org/project.h"
#include "core/org/role.h"

namespace tommerly::core {

// Member lists and the Norwegian words for roles.
class Org {
  public:
    using Member = std::pair<PaaProsjektPtr, KontoPtr>;  // the account is nullptr when none matches

    // The project's active memberships with their accounts: leaders first, then the foreman, then the other
    // workers, each group in Norwegian name order.
    static std::vector<Member> MemberList(const Project* project, const std::vector<KontoPtr>& kontoer,
                                          const DateTimeOffset& now);
    // Who can be put on the project: staff of the project's firm, not the firm's own account, active now
    // and not on the project now; leaders first, then workers, each in Norwegian name order.
    static std::vector<KontoPtr> StaffCandidates(const Project* project, const std::vector<KontoPtr>& kontoer,
                                                 const DateTimeOffset& now);
    // 0 for the firm and project leaders, 1 for the foreman, 2 for everyone else.
    static int SortRank(Role rolle, bool erBas);
    // Lower case with æ/ä, ø/ö, å mapped past "z", so an ordinal comparison sorts a–z, æ, ø, å.
    static std::string NorskKey(std::string_view s);
    static std::string RolleNo(Role rolle);
};

}  // namespace tommerly::core
