#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time_offset.h"
#include "core/org/firma.h"
#include "core/org/guest_invite.h"
#include "core/org/konto.h"
#include "core/org/principal.h"
#include "core/org/project.h"
#include "core/org/showcase.h"

namespace tommerly::app {

// The demo organisation the app runs on while there is no server: two firms, their accounts and projects,
// one show house and the personas of the role chip. Built in memory at start, changed in place by the members
// screen, never stored, so every start begins from the same seed.
class DevAccounts {
  public:
    // The one project with a model file and an element list in the app package.
    static constexpr std::string_view BundledProjectId = "361580";

    // One entry of the role chip. Account personas ignore the instant; the guest gets a fresh expiry at
    // every sign-in.
    struct Persona {
        std::string Label;
        std::function<core::PrincipalPtr(const core::DateTimeOffset& now)> SignIn;
    };

    core::Firma Firma;
    core::Firma AnnetFirma;
    std::vector<core::KontoPtr> Kontoer;  // in seed order
    std::vector<std::shared_ptr<core::Project>> Projects;
    std::vector<std::shared_ptr<core::Showcase>> Houses;
    std::vector<core::GuestInvite> Invitations;
    std::shared_ptr<core::Project> Linbakken;
    std::shared_ptr<core::Showcase> LinbakkenHus;
    std::vector<Persona> Personas;  // index 0 is signed in at start

    static DevAccounts Seed();

    DevAccounts(DevAccounts&&) = default;
    DevAccounts& operator=(DevAccounts&&) = default;
    // The records are shared with principals and screens; a copy would split them silently.
    DevAccounts(const DevAccounts&) = delete;
    DevAccounts& operator=(const DevAccounts&) = delete;

    static bool HasModel(const core::Project* project);
    static bool HasModel(const core::Showcase* showcase);
    // The first project with the show house's id; nullptr when none.
    std::shared_ptr<core::Project> ProjectFor(const core::Showcase* showcase) const;
    // The first show house with the project's id; nullptr when none.
    std::shared_ptr<core::Showcase> HouseFor(const core::Project* project) const;
    // The principal's employer, or for a guest the firm that admitted it; nullptr when neither is in the
    // seed.
    const core::Firma* FirmaFor(const core::PrincipalPtr& principal) const;

  private:
    DevAccounts() = default;
};

}  // namespace tommerly::app
