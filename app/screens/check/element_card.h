#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/screens/check/typing_hold.h"
#include "core/checking/verdict.h"
#include "core/model/element.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class GameObject;
class InputField;
class Text;
}  // namespace tommerly::engine

namespace tommerly::app {

class CheckSession;
class Identity;
class Kit;
class Workspace;

// The element card across the bottom edge, 296 high: the selected element's title, specified size and
// tolerance, a field for the measured value with the signed deviation graded beside it, the price line of
// the chosen options, "Godkjent" and "Avvik", and "Sjekkliste her" for those who may record. The verdict goes
// to the check session; what became of it is said through `say`, as is the wording of a graded value. While
// a value is being typed the card stays on its element, whatever the aim meanwhile selects. The screen
// decides when the card shows. Main thread only.
class ElementCard {
  public:
    // What the card works with; any of them may be missing, and what needs it then does nothing.
    struct Deps {
        CheckSession* Session = nullptr;
        Workspace* Work = nullptr;
        Identity* SignedIn = nullptr;
    };
    using Say = std::function<void(std::string_view text, glm::vec4 colour)>;

    // `recorded` runs after a verdict went to the session, whatever became of it: the screen closes the card.
    ElementCard(const Deps& deps, Say say, std::function<void()> recorded);

    // Builds the card under `canvas`.
    void Build(Kit& kit, engine::GameObject& canvas);
    // Fills the card for `e`: its texts, an empty field and no deviation.
    void Fill(const core::ElementPtr& e);
    // Shows or hides the card; a hidden field gives up the keys.
    void Show(bool on);
    bool IsOpen() const;
    // Grades what the field holds against the selected element.
    void Recompute();
    // Records the verdict with what the field holds and says what became of it; nothing without a session.
    void Record(core::Verdict verdict);
    // Puts "Sjekkliste her" in place, once; a tap runs `openForCurrent`.
    void ConnectScope(std::function<void()> openForCurrent);
    // Each frame, with the hint on screen: a verdict saved whose write did not last yet is called "lagret"
    // once it does.
    void Tick(std::string_view shownHint);
    // "Sjekkliste her" shows for those who may record on an open project.
    void RefreshScope();
    // Holds the session's selection while a value is being typed (`TypingHold`), and lets it go after; the
    // screen calls it every frame for the field's focus, and the card on every change it makes itself.
    void RefreshHold();

  private:
    void ShowDeviation(std::string_view text, glm::vec4 colour);

    engine::WeakRef<CheckSession> _session;
    Workspace* _work = nullptr;
    Identity* _identity = nullptr;
    Say _say;
    // A verdict kept whose write does not last yet (in the browser: until the data folder's copy is in its
    // storage), and the hint shown meanwhile.
    struct Saving {
        uint64_t Ticket = 0;
        bool Godkjent = false;
        std::string Hint;
    };
    std::optional<Saving> _saving;
    std::function<void()> _recorded;
    std::function<void()> _openScope;
    TypingHold _hold;

    engine::WeakRef<engine::GameObject> _card;
    engine::WeakRef<engine::Text> _title, _sizeLine, _facts, _deviation, _priceLine;
    engine::WeakRef<engine::InputField> _valueField;
    engine::WeakRef<engine::GameObject> _scopeButton;
};

}  // namespace tommerly::app
