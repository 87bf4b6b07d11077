#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class GameObject;
class RectTransform;
class Text;
class VerticalStack;
}  // namespace tommerly::engine

namespace tommerly::app {

class Kit;

// The full-screen sheet of the screens: a top bar with "‹ Tilbake" and the title over a clipped vertical
// scroll view. Its parts are handed back as weak handles, so a screen may keep the value: once the sheet is
// destroyed they read empty and its operations do nothing.
struct Sheet {
    engine::WeakRef<engine::GameObject> Root;        // the sheet, named as asked
    engine::WeakRef<engine::RectTransform> Content;  // the scroll content, across the top, 900 high to start
    engine::WeakRef<engine::Text> Title;
    engine::WeakRef<engine::VerticalStack> Stack;  // on the content; not laid until `Fit` is called

    // Builds the sheet under `canvas`, shown. "‹ Tilbake" runs `back` when given and does nothing otherwise.
    static Sheet Build(Kit& kit, engine::GameObject& canvas, std::string name, std::string_view title,
                       std::function<void()> back);

    // Shows it on top of what is under the canvas.
    void Show() const;
    void Hide() const;
    bool IsShown() const;
    // Destroys the old content at once (a look-up, a count or a tap in this frame finds only what is built
    // after) and hands the content back empty, scrolled where it was.
    engine::GameObject& Rebuild() const;
    // Lays the content with its stack and sets its height; returns the height.
    float Fit() const;
    // Takes the whole sheet out at once and destroys it; safe from a handler on the sheet itself.
    void Destroy() const;
};

}  // namespace tommerly::app
