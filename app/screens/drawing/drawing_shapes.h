#pragma once

#include <glm/glm.hpp>

#include <functional>
#include <string>

#include "app/screens/kit/place.h"

namespace tommerly::engine {
class GameObject;
class RectTransform;
}  // namespace tommerly::engine

namespace tommerly::app {

class Kit;

// The shapes the drawing's pieces are cut from, beside what the kit already makes.
struct DrawingShapes {
    // A rectangle spanning the fractions `from`..`to` of its parent's width, `inset` in from each side, `h`
    // high with its top `y` below the parent's top.
    static engine::RectTransform* Span(Kit& kit, engine::GameObject& parent, std::string name, float from,
                                       float to, float inset, float y, float h, glm::vec4 fill);
    // Makes `o` run `f` when tapped.
    static void OnTap(engine::GameObject& o, std::function<void()> f);
};

}  // namespace tommerly::app
