/*
 * Builds a modal number prompt and wires its two ways out: a tap on the backdrop runs close, and
 * the button hands the field's text to use. Nothing here parses the text or removes the prompt;
 * that is left to the callbacks, which can work on the root, field and refusal line from the
 * returned Parts.
 */
#include "app/screens/check/number_prompt.h"

#include "app/screens/check/check_ui.h"
#include "app/screens/check/check_widgets.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using engine::GameObject;
using engine::TextAnchor;
using W = CheckWidgets;

NumberPrompt::Parts NumberPrompt::Build(GameObject& canvas, std::string_view title,
                                        std::string_view limitLine, const std::string& current,
                                        std::function<void(const std::string&)> use,
                                        std::function<void()> close) {
    Parts parts;
    // The backdrop closes the prompt when tapped.
    engine::RectTransform* ask =
        W::Panel(canvas, "Ask", {0, 0}, {1, 1}, {0, 0}, {0, 0}, CheckUi::PromptBackdrop);
    GameObject& root = ask->Object();
    root.AddComponent<engine::Button>()->OnClick.Add(std::move(close));
    parts.Root = &root;

    // The card takes its own touches, so that a tap on it does not reach the backdrop.
    GameObject& card =
        W::Panel(root, "Card", {0, 0.5f}, {1, 0.5f}, {20, -86}, {-20, 86}, CheckUi::Ground)->Object();
    card.AddComponent<engine::Button>();
    W::Label(card, title, W::Left(18, -16, 320, 24), {17, CheckUi::Ink, TextAnchor::MiddleLeft, true, false});
    W::Label(card, limitLine, W::Left(18, -42, 320, 20),
             {12, CheckUi::Dim, TextAnchor::MiddleLeft, false, false});

    GameObject& field = W::Block(card, "Field", W::Left(18, -68, 186, 52), CheckUi::FieldFill)->Object();
    engine::Text* placeholder = W::Label(field, current, {}, {18, CheckUi::Dim, TextAnchor::MiddleLeft});
    W::Inset(placeholder, 10);
    engine::Text* typed = W::Label(field, "", {}, {18, CheckUi::Ink, TextAnchor::MiddleLeft});
    W::Inset(typed, 10);
    auto* input = field.AddComponent<engine::InputField>();
    input->TextComponent = typed;
    input->Placeholder = placeholder;
    // Fills the field without raising its change notification, since nothing has been typed yet.
    input->SetTextWithoutNotify(current);
    parts.Field = input;

    // The button's callback holds the field weakly: should the field be gone when it runs, Get
    // gives null and the tap does nothing.
    engine::WeakRef<engine::InputField> fieldRef(input);
    W::Button(card, "Bruk", W::Right(-18, -68, 108, 52), CheckUi::Timber, CheckUi::OnTimber, std::nullopt,
              [fieldRef, use = std::move(use)] {
                  if (engine::InputField* f = fieldRef.Get()) use(f->GetText());
              });
    // Starts empty and is returned so that the caller can show why a value was refused while the
    // prompt stays up.
    parts.Refusal = W::Label(card, "", W::Left(18, -126, 321, 40),
                             {12, CheckUi::Bad, TextAnchor::UpperLeft, false, true});

    // As the last sibling, the prompt is drawn over the rest of the canvas and is first in line
    // for touches.
    root.GetTransform().SetAsLastSibling();
    if (engine::EventSystem* es = engine::EventSystem::Current(canvas.GetWorld())) es->SetSelected(&field);
    return parts;
}

}  // namespace tommerly::app
