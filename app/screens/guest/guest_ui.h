#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/account/service_outcomes.h"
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

// The guest's view of a show house, opened by a guest link (the phone page's #gjest=CODE): the house, how
// long the visit lasts, and its options with the guest prices the service gave; the service sends nothing
// else (no purchase price, no deviation), and nothing else is drawn. A refused link shows its reason. Main
// thread only.
class GuestUi : public engine::Component {
  public:
    static constexpr const char* OpeningNo = "Åpner lenken …";
    static constexpr const char* RefusedLeadNo = "Lenken kan ikke brukes.";
    static constexpr const char* NoPriceNo = "Pris oppgis av selger";

    explicit GuestUi(AccountService& service) : _service(service) {}

    void Build(engine::GameObject& canvas);
    // Redeems `code` and shows the sheet, saying it is opening until the answer comes.
    void Open(const std::string& code);
    bool TryBack();
    bool IsOpen() const { return _sheet.IsShown(); }
    const std::optional<GuestVisitOutcome>& Visit() const { return _visit; }

  protected:
    void OnDestroy() override;

  private:
    void Render();

    AccountService& _service;
    engine::WeakRef<Kit> _kit;
    Sheet _sheet;
    bool _waiting = false;
    std::optional<GuestVisitOutcome> _visit;
    engine::Subscription _backKey;
    engine::Subscription _redeemed;
};

}  // namespace tommerly::app
