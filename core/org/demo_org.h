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

namespace tommerly::core {

// The demo organisation: two firms, their accounts and projects, one show house and the personas of the
// app's role chip. The app builds it in memory at start and its members screen changes it in place; it is
// never stored, so every start begins from the same seed. The sync service serves the same organisation, so
// the app and the service decide rights on the same records.
class DemoOrg {
  public:
    // The one project with a model file and an element list in the app package.
    static constexpr std::string_view BundledProjectId = "361580";

    // One entry of the role chip. Account personas ignore the instant; the guest gets a fresh expiry at
    // every sign-in.
    struct Persona {
        std::string Label;
        std::function<PrincipalPtr(const DateTimeOffset& now)> SignIn;
    };

    core::Firma Firma;
    core::Firma AnnetFirma;
    std::vector<KontoPtr> Kontoer;  // in seed order
    std::vector<std::shared_ptr<Project>> Projects;
    std::vector<std::shared_ptr<Showcase>> Houses;
    std::vector<GuestInvite> Invitations;
    std::shared_ptr<Project> Linbakken;
    std::shared_ptr<Showcase> LinbakkenHus;
    std::vector<Persona> Personas;  // index 0 is signed in at start

    static DemoOrg Seed();

    DemoOrg(DemoOrg&&) = default;
    DemoOrg& operator=(DemoOrg&&) = default;
    // The records are shared with principals and screens; a copy would split them silently.
    DemoOrg(const DemoOrg&) = delete;
    DemoOrg& operator=(const DemoOrg&) = delete;

    static bool HasModel(const Project* project);
    static bool HasModel(const Showcase* showcase);
    // The first project with the show house's id; nullptr when none.
    std::shared_ptr<Project> ProjectFor(const Showcase* showcase) const;
    // The first show house with the project's id; nullptr when none.
    std::shared_ptr<Showcase> HouseFor(const Project* project) const;
    // The principal's employer, or for a guest the firm that admitted it; nullptr when neither is in the
    // seed.
    const core::Firma* FirmaFor(const PrincipalPtr& principal) const;

  private:
    DemoOrg() = default;
};

}  // namespace tommerly::core
