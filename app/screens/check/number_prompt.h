#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tommerly::engine {
class GameObject;
class InputField;
class Text;
}  // namespace tommerly::engine

namespace tommerly::app {

// The check screen's number prompt: a backdrop over the whole screen that closes the prompt when tapped,
// and on it a card with the title, the line naming the lower limit, a field holding the current value
// (also its placeholder), "Bruk" (which hands `use` the field's text), and a line for the reason a value was
// refused. The field has the focus, and the prompt lies over everything.
class NumberPrompt {
  public:
    struct Parts {
        engine::GameObject* Root = nullptr;
        engine::InputField* Field = nullptr;
        engine::Text* Refusal = nullptr;
    };
    static Parts Build(engine::GameObject& canvas, std::string_view title, std::string_view limitLine,
                       const std::string& current, std::function<void(const std::string&)> use,
                       std::function<void()> close);
};

}  // namespace tommerly::app
