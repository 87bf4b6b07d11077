#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/common/date_time_offset.h"
#include "core/org/role.h"

namespace tommerly::core {

// A user account. Changed in place by whoever holds the organisation data, so principals that refer to it see
// an account end as soon as its Til is set.
struct Konto {
    std::string Id;  // a guest's is "guest:" followed by its invite code
    std::string Navn;
    std::string Epost;
    std::optional<std::string> FirmaId;               // absent for private and guest accounts
    Role Rolle = Role::Gjest;                         // the fewest rights until a role is given
    DateTimeOffset Fra = DateTimeOffset::MinValue();  // unset: valid from the beginning of time
    std::optional<DateTimeOffset> Til;                // exclusive
    std::vector<std::string> Visningshus;             // show houses a private account has been given

    // From Fra inclusive to Til exclusive, compared as instants.
    bool ActiveAt(const DateTimeOffset& now) const { return now >= Fra && (!Til || now < *Til); }
    bool ErHovedkonto() const { return Rolle == Role::Business; }
};

using KontoPtr = std::shared_ptr<Konto>;

}  // namespace tommerly::core
