#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/work/dev_accounts.h"
#include "core/org/can.h"
#include "core/org/principal.h"
#include "core/org/project.h"
#include "core/org/showcase.h"
#include "engine/scene/event.h"

namespace tommerly::engine {
class Platform;
}

namespace tommerly::app {

// Who is signed in and what they have open: the demo organisation, the persona of the role chip, the
// principal, and the open project or show house. Principals are replaced, never changed: at sign-in, on
// entering and on leaving. Main thread only.
class Identity {
  public:
    // Starts signed in as the first persona. Reads the device's local clock through `platform` for every
    // rights check and sign-in, and logs there.
    explicit Identity(engine::Platform& platform);
    Identity(const Identity&) = delete;
    Identity& operator=(const Identity&) = delete;

    DevAccounts& Dev() { return _dev; }
    const DevAccounts& Dev() const { return _dev; }

    const core::PrincipalPtr& Who() const { return _who; }
    const std::shared_ptr<core::Project>& CurrentProject() const { return _currentProject; }
    const std::shared_ptr<core::Showcase>& CurrentShowcase() const { return _currentShowcase; }
    int PersonaIndex() const { return _persona; }
    const std::string& PersonaLabel() const;
    // What the role chips show: "DEV · " and the persona for a demo persona; the account's own name for
    // the service's account, which no demo persona stands in for.
    std::string ChipLabel() const;
    // A project is open and the principal holds its membership.
    bool HasOpenProject() const;
    // Whether the signed-in principal may do `what` now, by the device's local clock.
    bool May(core::Can what) const;

    // Signs in persona `index` and re-enters whatever was open; a refusal is raised as HouseLost. Throws
    // std::invalid_argument for an index outside the persona list.
    void SetPersona(int index);
    // The role chip's tap: the next demo persona. Signed in at the service, the chip offers none: the
    // account stays until it signs out (a persona from the command line still replaces it).
    void NextPersona();
    // Opens `project` for staff or `house` for private customers and guests. Absent on success, else the
    // refusal sentence; either way nothing else stays open and WhoChanged is raised.
    std::optional<std::string> EnterHouse(std::shared_ptr<core::Project> project,
                                          std::shared_ptr<core::Showcase> house);
    void LeaveHouse();
    // Nobody is signed in any more, and nothing stays open.
    void SignOut();
    // Signs in the account the service knows this device's person by, in place of a persona; nothing
    // stays open. A persona chosen later replaces it.
    void SignInAccount(core::KontoPtr konto);
    // The one signed in is the service's account, not a persona.
    bool OnServiceAccount() const { return static_cast<bool>(_serviceKonto); }

    engine::Event<const core::PrincipalPtr&> WhoChanged;
    engine::Event<const std::string&> HouseLost;

  private:
    engine::Platform& _platform;
    DevAccounts _dev;
    int _persona = 0;
    core::KontoPtr _serviceKonto;
    core::PrincipalPtr _who;
    std::shared_ptr<core::Project> _currentProject;
    std::shared_ptr<core::Showcase> _currentShowcase;
    // The last asked for, kept when entering failed, so a persona switch re-enters the same place.
    std::shared_ptr<core::Project> _lastProject;
    std::shared_ptr<core::Showcase> _lastHouse;
};

}  // namespace tommerly::app
