#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/common/date_time_offset.h"

namespace tommerly::core {

// One account's membership of one project. Memberships are never removed; they end by their Til.
struct PaaProsjekt {
    std::string KontoId;
    std::string ProsjektId;
    std::string Navn;  // copied from the account when the membership is made
    bool ErBas = false;
    DateTimeOffset Fra = DateTimeOffset::MinValue();
    std::optional<DateTimeOffset> Til;  // exclusive

    bool ActiveAt(const DateTimeOffset& now) const { return now >= Fra && (!Til || now < *Til); }
};

using PaaProsjektPtr = std::shared_ptr<PaaProsjekt>;

}  // namespace tommerly::core
