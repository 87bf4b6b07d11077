#pragma once

#include <functional>
#include <string>

#include "app/screens/kit/text_style.h"

namespace tommerly::engine {
class GameObject;
class Text;
}  // namespace tommerly::engine

namespace tommerly::app {

class Kit;

// The card across the bottom of the drawing while a tool is under way (picking the anchor points,
// measuring): its text over two buttons, the one that backs out on the left, the one that goes on in Timber
// on the right. Built hidden.
struct ToolCard {
    struct Action {
        std::string Name;   // of the button's object
        std::string Label;  // what it says
        std::function<void()> OnTap;
    };

    engine::GameObject* Root = nullptr;
    engine::Text* Text = nullptr;

    static ToolCard Build(Kit& kit, engine::GameObject& ui, const std::string& name, const TextStyle& text,
                          Action back, Action go);
};

}  // namespace tommerly::app
