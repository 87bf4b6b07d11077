#pragma once

#include <glm/glm.hpp>

#include <optional>
#include <string>

#include "app/screens/palette.h"
#include "app/screens/scope/scope_ladder.h"
#include "core/checking/verdict.h"
#include "core/model/element.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class GameObject;
class ModalLayer;
class Text;
}  // namespace tommerly::engine

namespace tommerly::app {

class CheckSession;
class Identity;
class ModelLoader;
class Workspace;

// The sheet that climbs from the selected element to its opening, wall element, room and storey, and asks
// the chosen level's standard questions, each answered "Bra" or "Avvik". Every answer is recorded through
// the check session as a scoped observation, so it lands in the observation log like an element verdict.
// The sheet rises from the bottom of the screen over a veil; a tap on the veil or on the sheet's empty
// parts closes it. All four questions of an opening or a wall show at once: the sheet is 530 high, so
// nothing has to be scrolled to while the other hand holds the tape. Main thread only.
class ScopeUi : public engine::Component {
  public:
    static constexpr float SheetHeight = 530;
    static constexpr float RungHeight = 38;
    static constexpr float QuestionHeight = 62;

    // What it works with, given when it is added. Without a session nothing is answered and nothing is
    // selected; without an identity the sheet opens for anyone; without a loader every element is on
    // storey 1; without a workspace there are no deviations to count.
    struct Deps {
        CheckSession* Session = nullptr;
        Identity* SignedIn = nullptr;
        Workspace* Work = nullptr;
        ModelLoader* Loader = nullptr;
    };
    ScopeUi() = default;
    explicit ScopeUi(const Deps& deps);

    // Raised after every answer that was passed on to the session (also when the session refused it).
    engine::Event<> Changed;

    // Builds the hidden sheet under `canvas`, once, and follows the session's selection.
    void Build(engine::GameObject& canvas);

    // The selected element (none when the selection was cleared); the chosen level goes back to the
    // element itself.
    void OnSelected(const core::ElementPtr& e);
    // "Sjekkliste her": opens the sheet for the selected element, when there is one and the signed-in
    // person may record on an open project (or nobody is signed in).
    void OpenForCurrent();
    void Close();
    // The back key: closes the sheet; false when it was not showing.
    bool TryBack();
    bool IsOpen() const;
    // Deviations current in the project's observation log; 0 without an app root.
    int AvvikCount() const;

    // Answers question `index` of a scope; a second tap on the verdict it already has records nothing.
    void Answer(const std::string& scope, const std::optional<std::string>& scopeId, int index,
                core::Verdict verdict);
    // Builds the ladder and the chosen level's questions again from the log.
    void Rebuild();

    // The chosen level's scope key.
    const std::string& ChosenRung() const { return _rung; }
    const core::ElementPtr& Selected() const { return _current; }

    // The parts, for tests.
    engine::GameObject* Veil() const;
    engine::GameObject* Sheet() const { return _sheet.Get(); }
    engine::GameObject* LadderArea() const { return _ladder.Get(); }
    engine::GameObject* ItemsArea() const { return _items.Get(); }
    engine::Text* Title() const { return _title.Get(); }
    engine::Text* Sub() const { return _sub.Get(); }

    // The fill and label colours of "Bra" and "Avvik" for a point's current verdict.
    struct ButtonColours {
        glm::vec4 BraFill, BraInk, AvvikFill, AvvikInk;
    };
    static ButtonColours ColoursFor(std::optional<core::Verdict> current);

  protected:
    void OnDestroy() override;

  private:
    void BuildRung(engine::GameObject& area, const Rung& r, int position, bool chosen);
    void BuildQuestion(engine::GameObject& area, const Rung& r, int index);
    std::optional<core::Verdict> VerdictAt(const std::string& scope,
                                           const std::optional<std::string>& scopeId, int index) const;

    engine::WeakRef<CheckSession> _session;
    Identity* _identity = nullptr;
    Workspace* _work = nullptr;
    engine::WeakRef<ModelLoader> _loader;
    engine::WeakRef<engine::ModalLayer> _veil;
    engine::WeakRef<engine::GameObject> _sheet;
    engine::WeakRef<engine::GameObject> _ladder;
    engine::WeakRef<engine::GameObject> _items;
    engine::WeakRef<engine::Text> _title;
    engine::WeakRef<engine::Text> _sub;
    core::ElementPtr _current;
    std::string _rung = "element";
    bool _built = false;
    engine::Subscription _selected;
    engine::Subscription _back;
};

}  // namespace tommerly::app
