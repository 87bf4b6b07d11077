#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/common/date_time_offset.h"
#include "core/org/principal.h"
#include "core/org/project.h"
#include "core/org/showcase.h"

namespace tommerly::core {

// What entering a project or a show house came to: the principal as it stands afterwards (inside the
// project when staff got in), what is open, and the refusal sentence when nothing is.
struct HouseEntry {
    PrincipalPtr Who;
    std::shared_ptr<Project> OpenProject;
    std::shared_ptr<Showcase> OpenShowcase;
    std::optional<std::string> RefusedNo;

    // Staff enter the project (never the house); private customers and guests the show house (never the
    // project behind it). `who` is taken as it is: closed first by the caller when it was inside another
    // project. Refusals: "Ingen er logget inn.", "Du er ikke satt på dette prosjektet.", "Prosjektet
    // tilhører et annet firma.", "Du har ikke fått tilgang til dette huset."
    static HouseEntry Enter(const PrincipalPtr& who, std::shared_ptr<Project> project,
                            std::shared_ptr<Showcase> house, const DateTimeOffset& now);
};

}  // namespace tommerly::core
