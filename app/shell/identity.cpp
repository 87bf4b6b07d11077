/*
 * Keeps the principal and the open project or show house in step. Signing in, entering and leaving
 * first put the new state in place and then raise WhoChanged, so listeners can read the finished
 * state. A persona switch with something open goes through EnterHouse, which applies the access
 * rules to the new persona.
 */
#include "app/shell/identity.h"

#include <stdexcept>
#include <string>

#include "core/org/access.h"
#include "engine/platform/platform.h"

namespace tommerly::app {

Identity::Identity(engine::Platform& platform) : _platform(platform), _dev(DevAccounts::Seed()) {}

const std::string& Identity::PersonaLabel() const {
    return _dev.Personas.at(static_cast<size_t>(_persona)).Label;
}

bool Identity::HasOpenProject() const {
    // An open show house gives false here, and so does a principal that belongs to another
    // project.
    return _currentProject && _who && _who->ProjectId() == _currentProject->Id;
}

bool Identity::May(core::Can what) const {
    return core::Access::Allows(_who, what, _platform.Clock.Now());
}

void Identity::SetPersona(int index) {
    if (index < 0 || static_cast<size_t>(index) >= _dev.Personas.size())
        throw std::invalid_argument("Identity::SetPersona(): no persona at index " + std::to_string(index));
    // Read before EnterHouse, which clears both pointers.
    const bool wasOpen = _currentProject || _currentShowcase;
    _persona = index;
    _who = _dev.Personas[static_cast<size_t>(index)].SignIn(_platform.Clock.Now());
    _platform.Log.Info("[Tommerly] konto: " + PersonaLabel() + " (" + (_who ? _who->Konto()->Navn : "") +
                       ")");
    if (wasOpen) {
        // EnterHouse raises WhoChanged itself.
        const auto refused = EnterHouse(_lastProject ? _lastProject : _dev.Linbakken,
                                        _lastHouse ? _lastHouse : _dev.LinbakkenHus);
        if (refused) HouseLost.Raise(*refused);
    } else {
        WhoChanged.Raise(_who);
    }
}

void Identity::NextPersona() {
    SetPersona((_persona + 1) % static_cast<int>(_dev.Personas.size()));
}

std::optional<std::string> Identity::EnterHouse(std::shared_ptr<core::Project> project,
                                                std::shared_ptr<core::Showcase> house) {
    // Copied before the checks, because the branches below move from the parameters.
    _lastProject = project;
    _lastHouse = house;
    _currentProject.reset();
    _currentShowcase.reset();
    // Closed before the checks, so a refusal leaves the principal outside the old project too.
    if (_who) _who = _who->Close();

    const core::DateTimeOffset now = _platform.Clock.Now();
    std::optional<std::string> refused;
    if (!_who) {
        refused = "Ingen er logget inn.";
    } else if (core::Access::IsStaff(_who->Role())) {
        // Staff open the project; the house is not theirs to enter.
        if (auto inside = core::Access::Open(_who, project.get(), now)) {
            // `project` is moved from only on success, so the refusal branches can still read it.
            _who = std::move(inside);
            _currentProject = std::move(project);
        } else if (project && core::Access::SameFirm(_who, project->BusinessId)) {
            refused = "Du er ikke satt på dette prosjektet.";
        } else {
            refused = "Prosjektet tilhører et annet firma.";
        }
    } else if (core::Access::InShowcase(_who, house.get(), now)) {
        // Private customers and guests look at the show house, never at the project behind it.
        _currentShowcase = std::move(house);
    } else {
        refused = "Du har ikke fått tilgang til dette huset.";
    }
    // Raised after a refusal too; in a persona switch HouseLost therefore follows WhoChanged.
    WhoChanged.Raise(_who);
    return refused;
}

void Identity::LeaveHouse() {
    _currentProject.reset();
    _currentShowcase.reset();
    if (_who) _who = _who->Close();
    WhoChanged.Raise(_who);
}

}  // namespace tommerly::app
