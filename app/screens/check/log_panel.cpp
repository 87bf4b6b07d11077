#include "app/screens/check/log_panel.h"

#include "app/screens/check/check_look.h"
#include "app/screens/kit/kit.h"
#include "app/screens/palette.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using engine::GameObject;

void LogPanel::Build(Kit& kit, GameObject& canvas) {
    GameObject& panel = kit.Block(canvas, "Log", Place::Fill(8, 110, 8, 150), palette::LogGround)->Object();
    _panel = &panel;
    panel.AddComponent<engine::RectMask>();
    // Below "Lukk", so that the button covers none of the lines.
    _text = kit.Text(panel, _lines.Text(), {10, 50, 354, 900},
                     CheckLook::Label(11, palette::Ink, engine::TextAnchor::UpperLeft, false, true),
                     CheckLook::LabelName);
    kit.Button(panel, "Lukk", {-8, 8, 76, 36, Anchor::TopRight},
               CheckLook::Button(palette::Panel, palette::Ink, palette::CameraDim), [this] {
                   if (TryClose() && _closed) _closed();
               });
    Kit::Show(&panel, false);
    _listening = canvas.GetWorld().GetPlatform().Log.Listen(
        [this](const std::string& m, const std::string& s, engine::LogLevel l) { OnLine(m, s, l); });
}

void LogPanel::StopListening() {
    _listening.Reset();
}

void LogPanel::OnLine(const std::string& message, const std::string& stack, engine::LogLevel level) {
    const bool opens = _lines.Add(message, stack, level);
    Kit::SetText(_text.Get(), _lines.Text());
    if (opens) Open();
}

void LogPanel::Open() {
    GameObject* panel = _panel.Get();
    if (!panel) return;
    Kit::Show(panel, true);
    panel->GetTransform().SetAsLastSibling();
}

void LogPanel::Hide() {
    Kit::Show(_panel.Get(), false);
}

bool LogPanel::IsOpen() const {
    return Kit::Showing(_panel.Get());
}

bool LogPanel::TryClose() {
    if (!IsOpen()) return false;
    Hide();
    return true;
}

void LogPanel::DrawOnTop() {
    if (GameObject* panel = _panel.Get()) panel->GetTransform().SetAsLastSibling();
}

}  // namespace tommerly::app
