/*
 * Reads the UI of a running world and acts on it through simulated input. Each lookup walks the
 * canvas tree afresh, so it sees the scene as the last stepped frame left it. A tap goes from
 * caption to button, to the centre of its rectangle, to a touch position, and then through stepped
 * frames, so the interface has had frames to react when the call returns.
 */
#include "app/screens/check/screen_driver.h"

#include <functional>

#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::testing {

namespace {

// Visits a parent before its children, in child order. An inactive or destroyed object ends the
// descent there, so its whole subtree is skipped. The callback cannot stop the walk.
void Walk(const engine::GameObject& o, const std::function<void(const engine::GameObject&)>& f) {
    if (o.IsDestroyed() || !o.ActiveInHierarchy()) return;
    f(o);
    for (const auto& c : o.Children())
        Walk(*c, f);
}

}  // namespace

engine::GameObject* ScreenDriver::Canvas() const {
    return _world.Find("UI");
}

engine::GameObject* ScreenDriver::Button(std::string_view label) const {
    engine::GameObject* found = nullptr;
    if (engine::GameObject* canvas = Canvas())
        Walk(*canvas, [&](const engine::GameObject& o) {
            // Since the walk runs on after a match, this test keeps a later button with the same
            // caption from replacing the first. Only direct children are read as captions.
            if (found || !o.GetComponent<engine::Button>()) return;
            for (const auto& c : o.Children())
                if (const auto* t = c->GetComponent<engine::Text>();
                    t && c->ActiveInHierarchy() && t->Content == label)
                    found = const_cast<engine::GameObject*>(&o);
        });
    return found;
}

bool ScreenDriver::Tap(std::string_view label) {
    engine::GameObject* b = Button(label);
    if (!b) return false;
    TapOn(*b);
    return true;
}

void ScreenDriver::TapOn(const engine::GameObject& o) {
    // The object must have a RectTransform, as the result is used unchecked.
    const engine::UiRect r = o.GetComponent<engine::RectTransform>()->CanvasRect();
    TapAt((r.Min + r.Max) * 0.5f);
}

void ScreenDriver::TapAt(glm::vec2 canvasUnits) {
    // Canvas units become touch positions here: (100, 200) at a scale factor of 3 is touched at
    // (300, 600).
    const float scale = Canvas()->GetComponent<engine::Canvas>()->ScaleFactor();
    const glm::vec2 at = canvasUnits * scale;
    _platform.Input.SetTouches({engine::Touch{0, at, {0, 0}, engine::TouchPhase::Began}});
    Frames(1);
    // Press and release need a frame each, or the world would never step with the finger down.
    _platform.Input.SetTouches({engine::Touch{0, at, {0, 0}, engine::TouchPhase::Ended}});
    Frames(1);
    _platform.Input.SetTouches({});
}

void ScreenDriver::Type(const std::string& text) {
    _platform.Input.TypeText(text);
    Frames(1);
}

void ScreenDriver::Key(int key) {
    _platform.Input.TapKey(static_cast<engine::Key>(key));
    Frames(1);
}

void ScreenDriver::Frames(int n) {
    for (int i = 0; i < n; ++i) {
        _world.Step(1.0f / 60.0f);
        // Must follow the step: ended earlier, the frame would drop a key or text before the world
        // had read it.
        _platform.Input.EndFrame();
    }
}

std::vector<const engine::Text*> ScreenDriver::Texts() const {
    std::vector<const engine::Text*> out;
    if (engine::GameObject* canvas = Canvas())
        Walk(*canvas, [&](const engine::GameObject& o) {
            if (const auto* t = o.GetComponent<engine::Text>(); t && !t->Content.empty()) out.push_back(t);
        });
    return out;
}

const engine::Text* ScreenDriver::TextContaining(std::string_view part) const {
    for (const engine::Text* t : Texts())
        if (t->Content.find(part) != std::string::npos) return t;
    return nullptr;
}

const engine::Text* ScreenDriver::TextIs(std::string_view s) const {
    for (const engine::Text* t : Texts())
        if (t->Content == s) return t;
    return nullptr;
}

std::string ScreenDriver::Screen() const {
    std::string s;
    for (const engine::Text* t : Texts())
        s += "  [" + t->Content + "]\n";
    return s;
}

engine::GameObject* ScreenDriver::Find(std::string_view path) const {
    engine::GameObject* o = Canvas();
    while (o && !path.empty()) {
        const size_t slash = path.find('/');
        // Without a slash, substr takes all that is left. "Card/Label" finds Card, then Label; an
        // empty path gives the canvas itself, and a missing name ends the loop with null.
        o = o->FindChild(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return o;
}

}  // namespace tommerly::testing
