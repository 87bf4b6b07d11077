#include "core/org/house_entry.h"

#include "core/org/access.h"

namespace tommerly::core {

HouseEntry HouseEntry::Enter(const PrincipalPtr& who, std::shared_ptr<Project> project,
                             std::shared_ptr<Showcase> house, const DateTimeOffset& now) {
    HouseEntry e;
    e.Who = who;
    if (!who) {
        e.RefusedNo = "Ingen er logget inn.";
    } else if (Access::IsStaff(who->Role())) {
        if (auto inside = Access::Open(who, project.get(), now)) {
            e.Who = std::move(inside);
            e.OpenProject = std::move(project);
        } else if (project && Access::SameFirm(who, project->BusinessId)) {
            e.RefusedNo = "Du er ikke satt på dette prosjektet.";
        } else {
            e.RefusedNo = "Prosjektet tilhører et annet firma.";
        }
    } else if (Access::InShowcase(who, house.get(), now)) {
        e.OpenShowcase = std::move(house);
    } else {
        e.RefusedNo = "Du har ikke fått tilgang til dette huset.";
    }
    return e;
}

}  // namespace tommerly::core
