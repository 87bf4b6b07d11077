#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/account/service_outcomes.h"
#include "app/screens/guest/guest_house_view.h"
#include "app/screens/kit/sheet.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class GameObject;
}

namespace tommerly::app {

class AccountService;
class Kit;

// The guest's view of a show house, opened by a guest link (the phone page's #gjest=CODE): the house's 3D
// model (downloaded under the guest's token, checked whole and kept on the device), how long the visit
// lasts, and its options with the guest prices the service gave; the service sends nothing else (no
// purchase price, no deviation, no log), and nothing else is drawn. A refused link shows its reason. Main
// thread only.
class GuestUi : public engine::Component {
  public:
    static constexpr const char* OpeningNo = "Åpner lenken …";
    static constexpr const char* RefusedLeadNo = "Lenken kan ikke brukes.";
    static constexpr const char* NoPriceNo = "Pris oppgis av selger";
    static constexpr const char* FetchingModelNo = "Henter modellen av huset …";
    static constexpr const char* TurnNo = "Snu huset";
    // The height of the window onto the model at the top of the sheet.
    static constexpr float WindowHeight = 380;

    explicit GuestUi(AccountService& service) : _service(service) {}

    void Build(engine::GameObject& canvas);
    // Redeems `code` and shows the sheet, saying it is opening until the answer comes.
    void Open(const std::string& code);
    bool TryBack();
    bool IsOpen() const { return _sheet.IsShown(); }
    const std::optional<GuestVisitOutcome>& Visit() const { return _visit; }
    // The house's model once it is asked for; null before, and for a refused link.
    GuestHouseView* House() const { return _house.Get(); }
    // Why the house cannot be shown in 3D (no published version, a download kept out), when it cannot.
    const std::optional<std::string>& ModelNote() const { return _modelNote; }

  protected:
    void OnDestroy() override;

  private:
    void Render();
    void ModelCame(const std::optional<std::string>& sentence);
    // While the house shows through the sheet, the other screens on the canvas step aside (they would show
    // through the window onto it); they come back as they were.
    void Cover(bool on);
    void DropHouse();

    AccountService& _service;
    engine::WeakRef<Kit> _kit;
    Sheet _sheet;
    bool _waiting = false;
    std::optional<GuestVisitOutcome> _visit;
    engine::WeakRef<GuestHouseView> _house;
    std::vector<engine::WeakRef<engine::GameObject>> _covered;
    bool _fetching = false;
    std::optional<std::string> _modelNote;
    engine::Subscription _backKey;
    engine::Subscription _redeemed;
    engine::Subscription _modelEnded;
    engine::Subscription _houseChanged;
};

}  // namespace tommerly::app
