#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/sync/sync_settings.h"
#include "app/work/project_source.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"

namespace tommerly::engine {
class World;
}

namespace tommerly::app {

class AccountService;

// Opens a project of the service: makes sure its published package is on the device (AccountService
// downloads and checks it), then builds the scene again on that project, its package folder and its model
// version, signed in as the service's account, and shows its drawing. The scene is built anew rather than
// changed in place, so every screen starts on the project the way it does at start. It lives beside the
// scene, on an object kept across the rebuild. Main thread only.
class ProjectSwitch : public engine::Component {
  public:
    // `sync` is what the scene sends with when no account is signed in (the command line's pair).
    ProjectSwitch(AccountService& service, std::optional<SyncSettings> sync);

    // The service client and the switch on an object of their own beside the scene, when there is a
    // service to talk to: `url` given, or a sign-in kept on the device. Null when there is none.
    static ProjectSwitch* AddTo(engine::World& world, const std::optional<std::string>& url,
                                std::optional<SyncSettings> sync);

    // Runs after every scene built here (the desktop's window keys).
    std::function<void()> AfterBoot;

    // Asks for the project: at once when its package is on the device as published, else after the
    // download. A package that was kept out leaves the one before, which then opens; the sentence goes
    // to the home screen. A project with nothing on the device and nothing to download says so there.
    void Open(const std::string& projectId);
    // Opens with the package on the device, not downloading the newer published version.
    void OpenKept(const std::string& projectId);
    // Signs the person out (AccountService::SignOut) and builds the scene again as a device that has not
    // signed in starts: the first demo persona, the home screen offering the sign-in, nothing sent with
    // the account's token. Still signed in, with the reason on the home screen, when the token could not
    // be removed.
    void SignOut();
    static constexpr const char* SignOutFailedNo = "Utloggingen kunne ikke lagres på enheten.";
    // The scene is being built again (the old one goes at the end of this frame, the new one comes in the
    // next).
    bool Pending() const { return _pending.has_value() || _plain; }

    static constexpr const char* NoPackageNo = "Prosjektet har ingen publisert modell ennå.";
    // "Ny modellversjon 2 er publisert. Du har 1 på enheten; kontroller gjort på den beholder sin versjon."
    static std::string NewVersionNo(const std::string& published, const std::string& kept);

  protected:
    void Update() override;

  private:
    void Ready(const std::string& projectId, const std::optional<std::string>& sentence);
    void Download(const std::string& projectId);
    // Inside a project, a newer published version is said, never switched to: the check goes on.
    void SayNewerInside();
    void Say(const std::string& sentence);

    AccountService& _service;
    std::optional<SyncSettings> _sync;
    std::optional<ProjectSource> _pending;
    bool _plain = false;  // the scene built again on no project (after signing out)
    std::optional<std::string> _note;
    std::optional<std::string> _waitingFor;
    engine::Subscription _ended;
    engine::Subscription _listed;
    std::string _openVersion;  // the version of the project the scene works on, when it is the service's
    std::string _openProject;
    std::string _saidNewer;
};

}  // namespace tommerly::app
