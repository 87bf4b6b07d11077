#pragma once

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/screens/kit/sheet.h"
#include "app/screens/palette.h"
#include "core/common/date_time_offset.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::core {
class Project;
struct Konto;
}  // namespace tommerly::core

namespace tommerly::engine {
class GameObject;
class RectTransform;
}  // namespace tommerly::engine

namespace tommerly::app {

class Identity;
class Kit;

// The people sheet "Folk", in two views. The project view lists who is on a project and lets a project
// leader (or the firm) appoint the foreman and put the firm's employees on it; the firm view lists the
// firm's sub-accounts, lets the firm account end one with two taps on its row, and offers the invitations
// that are not yet possible. Every change goes through the access rules and the project's own operations,
// and their outcome sentence is shown as the note under the list. The organisation is the demo seed, changed
// in place and never saved. Main thread only.
class MembersUi : public engine::Component {
  public:
    // Between the end of a foreman's name and the "bas" badge after it.
    static constexpr float BadgeGap = 8;

    static constexpr const char* BasExplainNo =
        "Bas er en av arbeiderne og står øverst blant dem. Det er én bas per prosjekt.";
    static constexpr const char* InviteNoteNo =
        "Invitasjonskoden lages av firmaet hos tjenesten; personen skriver den inn i appen én gang.";

    // Without an identity nobody is signed in: the lists show, but no action is offered.
    explicit MembersUi(Identity* signedIn = nullptr);

    // Builds the sheet "Folk" under `canvas`, once, hidden; its back button closes it. It answers the back
    // key through the kit of the canvas.
    void Build(engine::GameObject& canvas);
    // Opens the project view of `project`; `back` runs when the sheet is closed (none: nothing runs).
    void ShowProject(std::shared_ptr<core::Project> project, std::function<void()> back);
    // Opens the firm view of the signed-in principal's firm.
    void ShowFirm(std::function<void()> back);
    // The back key: closes the sheet when it shows.
    bool TryBack();
    // Hides the sheet, then runs the back action.
    void Close();
    bool IsOpen() const { return _sheet.IsShown(); }
    void Render();

    const std::optional<std::string>& Note() const { return _note; }
    engine::GameObject* Root() const { return _sheet.Root.Get(); }

  protected:
    void OnDestroy() override;

  private:
    void Open(std::shared_ptr<core::Project> project, std::function<void()> back);
    float RenderProject(engine::GameObject& content, float y, const core::DateTimeOffset& now);
    float RenderFirm(engine::GameObject& content, float y, const core::DateTimeOffset& now);
    // A person's card at (16, y), 357 × 62, named after the person; y then grows by 70. Returns the card,
    // where its button goes.
    engine::RectTransform* Person(engine::GameObject& content, float& y, std::string_view navn,
                                  std::string_view rolle, bool bas);
    // The row buttons of the firm view: a first tap asks for confirmation, a second on the same row ends
    // the account.
    void EndTapped(const std::shared_ptr<core::Konto>& konto);
    // Any other tap on the sheet while an ending awaits confirmation cancels it.
    void TappedElsewhere();
    void Say(std::string note);

    Identity* _identity = nullptr;
    engine::WeakRef<Kit> _kit;
    Sheet _sheet;
    std::function<void()> _back;
    std::shared_ptr<core::Project> _project;
    std::optional<std::string> _note;
    std::optional<std::string> _pending;  // id of the account whose ending awaits the second tap
    engine::Subscription _backKey;
};

}  // namespace tommerly::app
