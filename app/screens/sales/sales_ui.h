#pragma once

#include <glm/glm.hpp>

#include <functional>
#include <optional>
#include <string>

#include "app/screens/kit/sheet.h"
#include "app/screens/palette.h"
#include "core/common/decimal.h"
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
    // "Lenken til Linbakken 15 kan åpnes én gang, til 2027-01-10 14:00:\n<link>"
    static std::string LinkNo(const std::string& house, const std::string& expiresAt,
                              const std::string& link);

    // Without an identity nobody is signed in and the sheet shows the refusal; without a workspace the
    // houses have no from-price (the workspace's price list is the one the settings tab saves); with a
    // service signed in, "Del AR-lenke" asks it for a single-use guest invite of the first house.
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
    engine::GameObject* Root() const { return _sheet.Root.Get(); }

  protected:
    void OnDestroy() override;

  private:
    Identity* _identity = nullptr;
    const Workspace* _work = nullptr;
    engine::WeakRef<Kit> _kit;
    Sheet _sheet;
    std::function<void()> _back;
    std::optional<std::string> _note;
    AccountService* _service = nullptr;
    std::string _asked;  // the house whose link was asked for
    engine::Subscription _backKey;
    engine::Subscription _linked;
};

}  // namespace tommerly::app
