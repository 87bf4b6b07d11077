#include "app/work/identity.h"

#include <stdexcept>
#include <string>

#include "core/org/access.h"
#include "core/org/house_entry.h"
#include "engine/platform/platform.h"

namespace tommerly::app {

Identity::Identity(engine::Platform& platform) : _platform(platform), _dev(DevAccounts::Seed()) {
    // The first persona is the one a device starts as; nothing listens yet.
    SetPersona(0);
}

const std::string& Identity::PersonaLabel() const {
    static const std::string leader = "Prosjektleder", worker = "Arbeider";
    if (_serviceKonto) return _serviceKonto->Rolle == core::Role::Prosjektleder ? leader : worker;
    return _dev.Personas.at(static_cast<size_t>(_persona)).Label;
}

std::string Identity::ChipLabel() const {
    if (!_serviceKonto) return "DEV \u00B7 " + PersonaLabel();
    // The chip is narrow: a long name is cut at a character, not inside one.
    constexpr size_t MaxBytes = 20;
    const std::string& name = _serviceKonto->Navn.empty() ? PersonaLabel() : _serviceKonto->Navn;
    if (name.size() <= MaxBytes) return name;
    size_t cut = MaxBytes - 1;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut) + "\u2026";
}

void Identity::SignInAccount(core::KontoPtr konto) {
    _currentProject.reset();
    _currentShowcase.reset();
    _lastProject.reset();
    _lastHouse.reset();
    _serviceKonto = std::move(konto);
    _who = core::Principal::For(_serviceKonto);
    _platform.Log.Info("[Tommerly] konto: " + PersonaLabel() + " (" + (_who ? _who->Konto()->Navn : "") +
                       ", fra tjenesten)");
    WhoChanged.Raise(_who);
}

bool Identity::HasOpenProject() const {
    return _currentProject && _who && _who->ProjectId() == _currentProject->Id;
}

bool Identity::May(core::Can what) const {
    return core::Access::Allows(_who, what, _platform.Clock.Now());
}

void Identity::SetPersona(int index) {
    if (index < 0 || static_cast<size_t>(index) >= _dev.Personas.size())
        throw std::invalid_argument("Identity::SetPersona(): no persona at index " + std::to_string(index));
    const bool wasOpen = _currentProject || _currentShowcase;
    _serviceKonto.reset();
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
    if (_serviceKonto) return;
    SetPersona((_persona + 1) % static_cast<int>(_dev.Personas.size()));
}

std::optional<std::string> Identity::EnterHouse(std::shared_ptr<core::Project> project,
                                                std::shared_ptr<core::Showcase> house) {
    _lastProject = project;
    _lastHouse = house;
    _currentProject.reset();
    _currentShowcase.reset();
    if (_who) _who = _who->Close();

    core::HouseEntry entry =
        core::HouseEntry::Enter(_who, std::move(project), std::move(house), _platform.Clock.Now());
    _who = std::move(entry.Who);
    _currentProject = std::move(entry.OpenProject);
    _currentShowcase = std::move(entry.OpenShowcase);
    WhoChanged.Raise(_who);
    return entry.RefusedNo;
}

void Identity::LeaveHouse() {
    _currentProject.reset();
    _currentShowcase.reset();
    if (_who) _who = _who->Close();
    WhoChanged.Raise(_who);
}

void Identity::SignOut() {
    _currentProject.reset();
    _currentShowcase.reset();
    _lastProject.reset();
    _lastHouse.reset();
    _who.reset();
    WhoChanged.Raise(_who);
}

}  // namespace tommerly::app
