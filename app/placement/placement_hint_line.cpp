/*
 * Puts a band with two texts on a canvas of its own and turns key presses into calls on the
 * placement flow. Add finds the partners and builds the texts, Start ties both events to Show, and
 * the latest message simply replaces the one before. Update runs each frame and needs a flow to do
 * anything.
 */
#include "app/placement/placement_hint_line.h"

#include "app/placement/placement_controller.h"
#include "app/screens/palette.h"
#include "app/screens/ui.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"

namespace tommerly::app {

PlacementHintLine* PlacementHintLine::Add(engine::World& world) {
    engine::GameObject* canvas = world.CreateObject("PlacementHint");
    canvas->AddComponent<engine::Canvas>()->SortingOrder = 10;
    auto* line = canvas->AddComponent<PlacementHintLine>();
    line->Flow = world.FindComponent<PlacementFlow>(true);
    line->Placement = world.FindComponent<PlacementController>(true);
    Ui::Block(*canvas, "Band", 0, 0, 390, 96, {0.07f, 0.086f, 0.114f, 0.88f});
    line->_hint =
        Ui::Text(*canvas, "", 13, engine::TextAnchor::UpperLeft, palette::Ink, 12, 10, 366, 58, false);
    line->_keys =
        Ui::Text(*canvas, "", 11, engine::TextAnchor::UpperLeft, palette::Timber, 12, 70, 366, 20, true);
    return line;
}

// Either partner may be missing: with only the controller, warnings still show but the keys do
// nothing.
void PlacementHintLine::Start() {
    if (Flow) _onHint = Flow->Hint.Subscribe([this](const std::string& s) { Show(s); });
    if (Placement) _onWarning = Placement->Warned.Subscribe([this](const std::string& s) { Show(s); });
}

void PlacementHintLine::Show(const std::string& text) {
    _shown = text;
    if (_hint) _hint->Content = text;
}

void PlacementHintLine::Update() {
    if (!Flow) return;
    const engine::Input& in = GetPlatform().Input;
    if (in.GetKeyDown(engine::Key::Space)) Flow->MarkCorner();
    if (in.GetKeyDown(engine::Key::Backspace)) Flow->AimAgain();
    if (in.GetKeyDown(engine::Key::F)) Flow->Flip();
    if (in.GetKeyDown(engine::Key::R)) Flow->Restart();
    // The label is asked for after the keys have acted, so a press in this frame is already
    // reflected in it.
    if (_keys)
        _keys->Content =
            "Mellomrom: " + Flow->ActionLabel() +
            " · Backspace: sikt på nytt · F: snu 180° · R: start på nytt · WASD og piler: gå og se";
}

}  // namespace tommerly::app
