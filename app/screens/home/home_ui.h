#pragma once

#include <glm/glm.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/screens/palette.h"
#include "app/screens/typo.h"
#include "core/home/home_card.h"
#include "core/home/home_model.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class GameObject;
class InputField;
class RectTransform;
class Text;
}  // namespace tommerly::engine

namespace tommerly::app {

class AccountService;
class Identity;
class ModelLoader;
class Workspace;
class Kit;

// The start page: the drawn wordmark, the greeting and lead of the home model, a drawing of a wall frame,
// the search when the role has one, and the role's sections of cards, over a vertical scroll; the role chip
// in the top right corner switches persona. A card enters its project or show house through the app root, or
// asks for the sales, prices or members screen. The page is rebuilt from a fresh home model whenever it is
// shown, the principal changes or loading ends. Main thread only.
class HomeUi : public engine::Component {
  public:
    static constexpr const char* StaffHintNo =
        "Trykk et prosjekt for å åpne 3D-tegningen. Sjekklister finnes inne i prosjektet — de hører til ett "
        "bestemt bygg.";
    static constexpr const char* HouseHintNo = "Trykk huset for å se det i 3D, og i AR der det står.";

    // What it works with, given when it is added. Without an identity the page is only a welcome; without
    // a workspace nothing is unsent; without a loader no project has an arrival summary.
    struct Deps {
        Identity* SignedIn = nullptr;
        Workspace* Work = nullptr;
        ModelLoader* Loader = nullptr;
        // The service the person signs in at; without one the page offers no sign-in and lists the demo
        // organisation only.
        AccountService* Service = nullptr;
    };
    static constexpr const char* SignInNo = "Logg inn med invitasjonskode";
    static constexpr const char* OfflineNo =
        "Tjenesten svarer ikke – lista er den som sist ble hentet til enheten.";
    static constexpr const char* SignOutNo = "Logg ut";
    static constexpr const char* SignOutAnywayNo = "Logg ut likevel";
    static constexpr const char* StaySignedInNo = "Bli innlogget";
    // "2 kontroller er ikke sendt ennå. …": what signing out with unsent verdicts means.
    static std::string UnsentAtSignOutNo(int unsent);
    HomeUi() = default;
    explicit HomeUi(const Deps& deps);
    // A project or show house was entered.
    engine::Event<> Opened;
    engine::Event<> SalesRequested;
    engine::Event<> PricesRequested;
    engine::Event<> MembersRequested;
    engine::Event<> SignInRequested;
    // The person signed in at the service chose to sign out (after being told of any unsent verdicts).
    engine::Event<> SignOutRequested;
    // A project of the service was tapped: its package is to be made ready and the project opened.
    engine::Event<const std::string&> ServiceProjectRequested;

    // Builds the page under `canvas`, once, renders it and puts it in front.
    void Build(engine::GameObject& canvas);
    // Shows the page in front and renders it again.
    void Show();
    // Takes the page away without opening anything (a run that starts inside a project).
    void Hide();
    bool IsOpen() const;
    // Shows `refusal` in the foot line in the accent; without one the hint, dimmed.
    void Say(std::optional<std::string> refusal);
    std::string HintNo() const;
    // A choice above the list: the sentence and two buttons; taking either takes the choice away. A later
    // offer replaces it; Render keeps it.
    struct Choice {
        std::string TextNo;
        std::string YesNo;
        std::function<void()> Yes;
        std::string NoNo;
        std::function<void()> No;
    };
    void Offer(Choice choice);
    const std::optional<Choice>& Offered() const { return _choice; }
    // The home model for whoever is signed in now.
    core::HomeModel Decide() const;
    void Render();
    // Only the list under the search, so that the search field keeps its focus while typing.
    void RenderList();
    // "Logg ut": at once when everything is sent, else a choice that says what stays unsent.
    void AskSignOut();
    // What tapping the card does.
    void Press(const core::HomeCard& c);

    const core::HomeModel& Model() const { return _model; }
    const std::string& Query() const { return _query; }
    void SetQuery(std::string query);
    const std::optional<std::string>& Refusal() const { return _refusal; }
    engine::GameObject* Root() const { return _root.Get(); }
    engine::Text* FootLine() const { return _foot.Get(); }
    engine::Text* RoleChip() const { return _roleLabel.Get(); }

  protected:
    void OnDestroy() override;

  private:
    void Enter(std::optional<std::string> refusal);
    void ShowFoot();
    void ScrollToFoot();
    void Open();
    void ShowRole();
    Kit& Look() const;
    void DrawCard(engine::GameObject& list, const core::HomeCard& c, float y);
    void DrawThumb(engine::GameObject& thumb, const core::HomeCard& c, float size, glm::vec4 colour);
    // A text 350 wide and `step` high at x = 20, centred at the top, taking `step` of the page.
    engine::Text* Centred(engine::GameObject& parent, const std::string& s, float size, glm::vec4 colour,
                          float step, bool bold, FontRole font = FontRole::Body);

    Identity* _identity = nullptr;
    Workspace* _work = nullptr;
    AccountService* _service = nullptr;
    engine::WeakRef<ModelLoader> _loader;
    engine::WeakRef<engine::GameObject> _root;
    engine::WeakRef<engine::RectTransform> _content;
    engine::WeakRef<engine::GameObject> _list;
    float _listTop = 0;
    core::HomeModel _model;
    std::string _query;
    std::optional<std::string> _refusal;
    std::optional<Choice> _choice;
    engine::WeakRef<engine::Text> _foot;
    engine::WeakRef<engine::Text> _roleLabel;
    std::vector<engine::Subscription> _subscriptions;
};

}  // namespace tommerly::app
