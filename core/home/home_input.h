#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/common/date_time_offset.h"
#include "core/org/firma.h"
#include "core/org/guest_invite.h"
#include "core/org/konto.h"
#include "core/org/principal.h"
#include "core/org/project.h"
#include "core/org/showcase.h"

namespace tommerly::core {

// Everything the home page is computed from. The lists point at the caller's records, which must outlive
// the call; null entries are skipped.
struct HomeInput {
    PrincipalPtr Who;
    const core::Firma* Firma = nullptr;  // the principal's firm
    std::vector<const Konto*> Kontoer;
    std::vector<const Project*> Projects;
    std::vector<const Showcase*> Showcases;
    std::vector<const GuestInvite*> Invitations;
    // The three functions may be left empty: no model test means every project and house has its model,
    // no arrival function means no summary.
    std::function<bool(const Project&)> HasModel = [](const Project&) { return true; };
    std::function<bool(const Showcase&)> HouseHasModel = [](const Showcase&) { return true; };
    // A project's arrival summary, or absent.
    std::function<std::optional<std::string>(const Project&)> ArrivalNo = [](const Project&) {
        return std::optional<std::string>();
    };
    int32_t Unsent = 0;  // writes not yet sent
    DateTimeOffset Now;
};

}  // namespace tommerly::core
