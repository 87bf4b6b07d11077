#pragma once

#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace tommerly::engine {
class GameObject;
class Platform;
class Text;
class World;
}  // namespace tommerly::engine

namespace tommerly::testing {

// Works the screen as a finger and eyes would: taps go in as touches at the centre of what is tapped, text
// as keystrokes, and everything is read from what is showing on the screen canvas "UI".
class ScreenDriver {
  public:
    ScreenDriver(engine::World& world, engine::Platform& platform) : _world(world), _platform(platform) {}

    engine::GameObject* Canvas() const;
    // The first showing button (in drawing order) whose caption is `label`; null when none shows.
    engine::GameObject* Button(std::string_view label) const;
    // Taps the showing button with this caption; false when there is none.
    bool Tap(std::string_view label);
    // Taps the centre of an object's rectangle.
    void TapOn(const engine::GameObject& o);
    void TapAt(glm::vec2 canvasUnits);
    // Types into whatever has the focus, one frame.
    void Type(const std::string& text);
    void Key(int key);

    // Every showing text under the canvas, in drawing order.
    std::vector<const engine::Text*> Texts() const;
    // The first showing text that contains `part`; null when none.
    const engine::Text* TextContaining(std::string_view part) const;
    // The first showing text that reads exactly `s`; null when none.
    const engine::Text* TextIs(std::string_view s) const;
    // What shows, one text a line: for failure messages.
    std::string Screen() const;
    // An object under the canvas by its path of names ("Card/Label"), whether it shows or not.
    engine::GameObject* Find(std::string_view path) const;

    // Steps frames of 1/60 s, clearing the one-frame input after each.
    void Frames(int n);

  private:
    engine::World& _world;
    engine::Platform& _platform;
};

}  // namespace tommerly::testing
