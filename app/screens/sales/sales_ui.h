#pragma once

#include <glm/glm.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/screens/kit/sheet.h"
#include "app/screens/palette.h"
#include "core/common/decimal.h"
#include "core/org/guest_invite.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::core {
struct PriceList;
}

namespace tommerly::engine {
class GameObject;
}

namespace tommerly::app {

class AccountService;
class Identity;
class Workspace;
class Kit;

// The sales sheet "Salg", shown to a customer by a project leader or the firm: the firm's show houses with
// their from-price including VAT and the number of options, the price list line, the button that will share
// an AR link, and the guest links already issued with their state. It draws the seller's view of the
// pricing rules and nothing more, so it never shows a cost price or a deviation; anyone else sees only the
// sentence saying whom it is for. Main thread only.
class SalesUi : public engine::Component {
  public:
    static constexpr const char* RefusalNo = "Salg er for prosjektledere og firmaet.";
    static constexpr const char* IntroNo =
        "Laget for å vises til kunden. Siden viser aldri innkjøpspris eller avvik.";
    // Said when there is no service to ask for a link (not signed in there).
    static constexpr const char* ShareNoteNo =
        "Logg inn hos tjenesten for å lage en AR-lenke til visningshuset.";
    static constexpr const char* AskingNo = "Lager lenken …";
    static constexpr const char* NoHouseNo = "Firmaet har ingen visningshus å dele en lenke til.";
    // Over the kept list of the firm's houses when the service did not answer.
    static constexpr const char* OfflineNo =
        "Tjenesten svarer ikke – lista over visningshus er den som sist ble hentet til enheten.";
    static constexpr const char* ChosenNo = "Valgt";
    static constexpr const char* NoModelNo = "Ingen publisert modell ennå – gjesten ser bare tilvalgene.";
    static constexpr const char* ModelNo = "Gjesten ser huset i 3D med tilvalgene.";
    // "Lenken til Linbakken 15 kan åpnes én gang, til 2027-01-10 14:00:\n<link>"
    static std::string LinkNo(const std::string& house, const std::string& expiresAt,
                              const std::string& link);

    // Without an identity nobody is signed in and the sheet shows the refusal; without a workspace the
    // houses have no from-price (the workspace's price list is the one the settings tab saves). With a
    // service signed in, the houses are the firm's from the service (the kept list when it does not
    // answer), a tap on one chooses it, and "Del AR-lenke" asks the service for a single-use guest invite
    // of the chosen house; otherwise the demo organisation's houses show.
    explicit SalesUi(Identity* signedIn = nullptr, const Workspace* work = nullptr,
                     AccountService* service = nullptr);

    // Builds the sheet "Salg" under `canvas`, once, hidden; its back button closes it. It answers the back
    // key through the kit of the canvas.
    void Build(engine::GameObject& canvas);
    // Opens the sheet in front, built afresh from the price list and the invitations of now; `back` runs
    // when it is closed (none: nothing runs).
    void Show(std::function<void()> back);
    // The back key: closes the sheet when it shows.
    bool TryBack();
    // Hides the sheet, then runs the back action.
    void Close();
    bool IsOpen() const { return _sheet.IsShown(); }
    void Render();

    // Money as the sheet writes it: whole kroner in groups of three digits split by no-break spaces, then
    // " kr", whatever the device's language.
    static std::string Kr(const core::Decimal& v);

    const std::optional<std::string>& Note() const { return _note; }
    // The house "Del AR-lenke" shares (a service's house); empty: the first one.
    const std::string& Chosen() const { return _chosen; }
    engine::GameObject* Root() const { return _sheet.Root.Get(); }

  protected:
    void OnDestroy() override;

  private:
    // The service's house "Del AR-lenke" shares now: the chosen one while it is listed, else the first.
    std::string HouseToShare() const;
    void Share();

    Identity* _identity = nullptr;
    const Workspace* _work = nullptr;
    engine::WeakRef<Kit> _kit;
    Sheet _sheet;
    std::function<void()> _back;
    std::optional<std::string> _note;
    AccountService* _service = nullptr;
    std::string _asked;  // the house whose link was asked for
    std::string _chosen;
    bool _shareWhenListed = false;  // tapped before the service's list came
    // The links issued from this sheet in this run, for the service's houses.
    std::vector<core::GuestInvite> _issued;
    engine::Subscription _backKey;
    engine::Subscription _linked;
    engine::Subscription _housesChanged;
};

}  // namespace tommerly::app
