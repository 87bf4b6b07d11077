#pragma once

#include <string>

#include "core/common/date_time_offset.h"

namespace tommerly::core {

// One guest link a seller has issued.
struct SalesLink {
    std::string HouseNo;  // the house's name, or its id when no name is known
    std::string StateNo;  // "brukt", "utløpt" or "aktiv til …"
    bool Active = false;
    DateTimeOffset ExpiresAt;
};

}  // namespace tommerly::core
