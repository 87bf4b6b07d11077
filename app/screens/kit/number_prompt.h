#pragma once

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/screens/kit/number_answer.h"
#include "app/screens/palette.h"
#include "engine/scene/event.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class GameObject;
class InputField;
class ModalLayer;
}  // namespace tommerly::engine

namespace tommerly::app {

class Kit;

// The colours of a number prompt; the defaults are the check screen's.
struct NumberPromptStyle {
    glm::vec4 Backdrop = palette::Veil;
    glm::vec4 Card = palette::CameraBar;
    glm::vec4 Ink = palette::Ink;
    glm::vec4 Dim = palette::CameraDim;
    glm::vec4 Accent = palette::CameraTimber;
    glm::vec4 OnAccent = palette::CameraGround;
    glm::vec4 FieldFill = palette::Panel2;
};

// Asks for one number between limits, on a veil of its own that is made when it opens and destroyed when
// it closes. On the veil a card across the screen (20 in from each side, 172 high, centred vertically) holds
// the title, the line "Minst <lo> <unit>.", a field holding the current value (also its placeholder) and
// "Bruk". It opens with the field focused and its text selected, so the keyboard comes up and typing
// replaces the value. "Bruk" reads the field: an answer within the limits is applied and the prompt closes;
// a refusal is handed to `refused` with its sentence and the prompt stays, its field focused and selected
// again. A tap on the veil outside the card closes it.
// The screen that owns it keeps it as a member; it refers to its canvas only by weak handle.
class NumberPrompt {
  public:
    NumberPrompt(Kit& kit, engine::GameObject& canvas, NumberPromptStyle style = {});
    NumberPrompt(const NumberPrompt&) = delete;
    NumberPrompt& operator=(const NumberPrompt&) = delete;

    // Destroys an open prompt and opens a new one on top of everything under the canvas.
    void Open(NumberRequest request, std::function<void(float)> apply,
              std::function<void(const NumberAnswer&)> refused = nullptr);
    // What "Bruk" does with the text given (none counts as empty).
    NumberAnswer Accept(std::optional<std::string> text);
    // Closes and destroys an open prompt; false when none was open.
    bool Close();
    bool IsOpen() const;

    // The parts of the open prompt (null when closed).
    engine::InputField* Field() const { return _field.Get(); }
    engine::ModalLayer* Layer() const { return _layer.Get(); }
    const NumberRequest& Request() const { return _request; }

  private:
    void Build();
    void FocusField();
    void Closed();

    engine::WeakRef<Kit> _kit;
    engine::WeakRef<engine::GameObject> _canvas;
    NumberPromptStyle _style;
    NumberRequest _request;
    std::function<void(float)> _apply;
    std::function<void(const NumberAnswer&)> _refused;
    engine::WeakRef<engine::ModalLayer> _layer;
    engine::WeakRef<engine::InputField> _field;
    engine::Subscription _onClosed;
    // Read by the prompt's button: a prompt that outlives its owner does nothing when tapped.
    std::shared_ptr<int> _token = std::make_shared<int>(0);
};

}  // namespace tommerly::app
