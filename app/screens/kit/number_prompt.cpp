#include "app/screens/kit/number_prompt.h"

#include "app/screens/kit/kit.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/modal_layer.h"
#include "engine/ui/rect_transform.h"

namespace tommerly::app {

NumberPrompt::NumberPrompt(Kit& kit, engine::GameObject& canvas, NumberPromptStyle style)
    : _kit(&kit), _canvas(&canvas), _style(style) {}

bool NumberPrompt::IsOpen() const {
    const engine::ModalLayer* layer = _layer.Get();
    return layer && layer->IsShown();
}

void NumberPrompt::Open(NumberRequest request, std::function<void(float)> apply,
                        std::function<void(const NumberAnswer&)> refused) {
    // Must come before Build, which overwrites _layer: an earlier veil would be left under the
    // canvas with no handle to it.
    Close();
    _request = std::move(request);
    _apply = std::move(apply);
    _refused = std::move(refused);
    Build();
}

void NumberPrompt::Build() {
    Kit* kit = _kit.Get();
    engine::GameObject* canvas = _canvas.Get();
    if (!kit || !canvas) return;
    engine::ModalLayer* layer = kit->Modal(*canvas, "Ask", _style.Backdrop);
    engine::GameObject& veil = layer->Object();
    engine::RectTransform* card = kit->Block(veil, "Card", Place::AcrossMiddle(0, 172, 20, 20), _style.Card);
    layer->Panel = card;
    engine::GameObject& c = card->Object();
    kit->Text(c, _request.Title, {18, 16, 320, 24}, {.Size = 17, .Bold = true, .Color = _style.Ink});
    kit->Text(c, "Minst " + NumberAnswer::Text(_request.Lo) + " " + _request.Unit + ".", {18, 42, 320, 20},
              {.Size = 12, .Color = _style.Dim});
    const std::string current = NumberAnswer::Text(_request.Current);
    engine::InputField* field = kit->Field(
        c, {18, 68, 186, 52},
        {.Fill = _style.FieldFill,
         .Text = {.Size = 18, .Color = _style.Ink, .Align = engine::TextAnchor::MiddleLeft, .Wrap = false},
         .Placeholder = current,
         .PlaceholderText =
             {.Size = 18, .Color = _style.Dim, .Align = engine::TextAnchor::MiddleLeft, .Wrap = false},
         .Content = engine::InputContentType::DecimalNumber});
    field->SetTextWithoutNotify(current);
    _field = field;
    kit->Button(c, "Bruk", {-18, 68, 108, 52, Anchor::TopRight},
                {.Fill = _style.Accent, .Ink = _style.OnAccent, .Size = 17},
                [this, alive = std::weak_ptr<int>(_token)] {
                    if (alive.expired()) return;
                    engine::InputField* f = _field.Get();
                    Accept(f ? std::optional<std::string>(f->GetText()) : std::nullopt);
                });
    _layer = layer;
    _onClosed = layer->Closed.Subscribe([this] { Closed(); });
    layer->Show();
    FocusField();
}

void NumberPrompt::FocusField() {
    engine::InputField* field = _field.Get();
    if (!field) return;
    if (engine::EventSystem* events = engine::EventSystem::Current(field->GetWorld()))
        events->SetSelected(&field->Object());
    field->SelectAll();
}

NumberAnswer NumberPrompt::Accept(std::optional<std::string> text) {
    NumberAnswer answer = NumberAnswer::Read(text, _request);
    if (!answer.Accepted()) {
        if (_refused) _refused(answer);
        // The tap on "Bruk" took the focus: give it back, with the refused text ready to be typed over.
        FocusField();
        return answer;
    }
    // Kept before closing: closing lets go of the prompt's state.
    const auto apply = _apply;
    Close();
    if (apply) apply(answer.Value);
    return answer;
}

bool NumberPrompt::Close() {
    engine::ModalLayer* layer = _layer.Get();
    if (!layer) return false;
    // Read before closing, since the layer is gone afterwards. A layer that exists but is hidden
    // is still destroyed, yet gives false.
    const bool wasOpen = layer->IsShown();
    if (wasOpen)
        layer->Close();  // raises Closed, which destroys it
    else
        Closed();
    return wasOpen;
}

void NumberPrompt::Closed() {
    // Unsubscribed first, so destroying the layer cannot lead back here. _request is left alone,
    // so Request() still gives the last one after closing.
    _onClosed.Reset();
    if (engine::ModalLayer* layer = _layer.Get()) layer->GetWorld().DetachAndDestroy(&layer->Object());
    _layer.Reset();
    _field.Reset();
}

}  // namespace tommerly::app
