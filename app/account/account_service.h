#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/account/device_account.h"
#include "app/account/house_list.h"
#include "app/account/package_cache.h"
#include "app/account/pending_sign_outs.h"
#include "app/account/service_calls.h"
#include "app/account/service_org.h"
#include "app/account/service_outcomes.h"
#include "app/account/service_project.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"

namespace tommerly::engine {
class Platform;
}

namespace tommerly::app {

// The app as a client of the service, offline-first: signing in once by an invitation code (the device
// token kept by DeviceAccount), the person's projects (the last list kept on the device and shown when the
// service cannot be reached), and the projects' published packages (downloaded once, checked whole, kept by
// PackageCache). Every request runs off the main thread; its outcome is raised here, on the main thread,
// in Update. Main thread only.
class AccountService : public engine::Component {
  public:
    // `url`: the service (--sync, the page's address); without one the device's sign-in names it. The
    // stored sign-in is used only when it belongs to that service.
    AccountService(engine::Platform& platform, std::optional<std::string> url);

    const std::optional<std::string>& Url() const { return _url; }
    const std::optional<DeviceAccount>& Account() const { return _account; }
    bool SignedIn() const { return _account.has_value(); }

    // --- Signing in ---
    // Sends the typed code (normalised as invite codes are); SignInEnded says how it went.
    void SignIn(const std::string& typedCode);
    bool SigningIn() const { return _signingIn; }
    // Absent on success, else the sentence to show.
    engine::Event<const std::optional<std::string>&> SignInEnded;

    // Signs the person out: the device token leaves the device for good (konto.json removed, its folder
    // flushed), and with it their kept project list and downloaded packages. The outbox and the
    // projects' logs stay: an unsent verdict is never thrown away, and goes out on the next sign-in.
    // The service is asked to revoke the token (POST /v1/signout), so that no copy of it stays valid; until
    // it has answered, the revoke is kept on the device (PendingSignOuts) and sent again at the next start
    // and whenever the service answers the device. False, still signed in, when the token could not be
    // removed.
    bool SignOut();
    // Sends the revokes still waiting; each one the service answers leaves the device.
    void SendSignOuts();
    engine::Event<> SignedOut;

    // --- The person's projects ---
    // Asks the service for the list; ProjectsChanged follows with the fresh one, or with the device's copy
    // and Offline() true when the service cannot be reached.
    void Refresh();
    const std::vector<ServiceProject>& Projects() const { return _projects; }
    const ServiceProject* Project(const std::string& id) const;
    // The list shown is the device's copy, because the service did not answer.
    bool Offline() const { return _offline; }
    engine::Event<> ProjectsChanged;

    // The person's account and projects as the core's records (empty until signed in).
    const ServiceOrg& Org() const { return _org; }

    // --- Packages ---
    PackageCache& Cache() { return _cache; }
    // Downloads the project's published package when that version is not the one on the device yet, checks
    // it and keeps it; PackageEnded(project id, absent or the sentence why the new one was kept out).
    void Fetch(const ServiceProject& project);
    bool Fetching(const std::string& projectId) const { return _downloads.contains(projectId); }
    // With the package come the migration tables of its version and of those published before it that are
    // not on the device yet (each kept once: a published table never changes). A table the service cannot
    // give leaves the package to open all the same; verdicts it would have carried wait for a new check.
    engine::Event<const std::string&, const std::optional<std::string>&> PackageEnded;

    // --- The firm's show houses (for the sales sheet) ---
    // Asks the service for them; HousesChanged follows with the fresh list, or with the device's copy and
    // HousesOffline() true when the service cannot be reached.
    void RefreshHouses();
    const std::vector<ServiceHouse>& Houses() const { return _houses.Houses; }
    bool HousesOffline() const { return _housesOffline; }
    // The list has been asked for and has not come yet.
    bool RefreshingHouses() const { return _housesAsked > 0; }
    engine::Event<> HousesChanged;

    // --- Guest links ---
    // Asks for a single-use guest invite of the show house (the signed-in person's right decides).
    void ShareGuestLink(const std::string& houseId);
    engine::Event<const GuestLinkOutcome&> GuestLinkEnded;
    // Redeems a guest link's code; needs no sign-in.
    void Redeem(const std::string& code);
    engine::Event<const GuestVisitOutcome&> GuestRedeemed;
    // Downloads the house's model (the visit's files, under the guest's own token) when that version is
    // not on the device yet, checks it whole as a project's package is and keeps it apart from the
    // person's projects; GuestModelEnded(house id, absent or the sentence why there is no model to show).
    void FetchGuestModel(const GuestVisitOutcome& visit);
    engine::Event<const std::string&, const std::optional<std::string>&> GuestModelEnded;
    // The folder the house's kept model is read from; absent before it has come.
    std::optional<std::string> GuestModelFolder(const std::string& houseId) const;
    // The cache's key for a show house's model: never a project id, so it never replaces a project's.
    static std::string GuestModelKey(const std::string& houseId) { return "visningshus/" + houseId; }
    static constexpr const char* NoGuestModelNo =
        "Huset har ingen publisert modell ennå, så det kan ikke vises i 3D.";

    // --- Drafts (leaders) ---
    void LoadDraft(const std::string& projectId);
    engine::Event<const DraftOutcome&> DraftLoaded;
    // Publishes the draft the leader has reviewed; the list is asked for again afterwards.
    void PublishDraft(const std::string& projectId);
    engine::Event<const PublishOutcome&> DraftPublished;

    // The sentence for an answer that was not a success, from its "error" text or its status.
    static std::string RefusalNo(const SyncAnswer& a);
    static constexpr const char* NoServiceNo = "Får ikke kontakt med tjenesten. Prøv igjen når du har nett.";
    static constexpr const char* NotConfiguredNo = "Appen vet ikke hvilken tjeneste den skal logge inn hos.";

    // Takes in the answers that came (each frame, as a component); never waits.
    void Poll() {
        _calls.Poll();
        _anonymous.Poll();
        _signOuts.Poll();
        if (_guest) _guest->Poll();
    }
    bool Busy() const {
        return _calls.Busy() || _anonymous.Busy() || _signOuts.Busy() || (_guest && _guest->Busy());
    }

  protected:
    void Update() override { Poll(); }

  private:
    struct Download {
        PublishedPackage List;
        std::map<std::string, std::string> Files;
        size_t Waiting = 0;
        bool CutOff = false;
    };
    void Downloaded(const std::string& projectId);
    // Fetches the tables from `version` back to the first one already kept, then runs `done`.
    void FetchMigrations(const std::string& projectId, std::optional<std::string> version,
                         std::function<void()> done, int left = MaxTablesAtOnce);
    static constexpr int MaxTablesAtOnce = 64;

    engine::Platform& _platform;
    std::optional<std::string> _url;
    std::optional<DeviceAccount> _account;
    ServiceCalls _calls;
    ServiceCalls _anonymous;              // signing in and redeeming: no token goes
    ServiceCalls _signOuts;               // each revoke with the token it ends, to the service that gave it
    std::set<std::string> _signOutsSent;  // the tokens whose revoke is on its way (each sent once at a time)
    PackageCache _cache;
    bool _signingIn = false;
    std::vector<ServiceProject> _projects;
    ServiceOrg _org;
    bool _offline = false;
    std::map<std::string, Download> _downloads;
    HouseList::Listed _houses;
    bool _housesOffline = false;
    int _housesAsked = 0;
    std::unique_ptr<ServiceCalls> _guest;  // the guest session's token goes with these alone
};

}  // namespace tommerly::app
