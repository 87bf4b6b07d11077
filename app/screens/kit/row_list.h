#pragma once

#include <glm/glm.hpp>

#include <functional>
#include <string>

#include "app/screens/palette.h"

namespace tommerly::engine {
class GameObject;
class RectTransform;
}  // namespace tommerly::engine

namespace tommerly::app {

class Kit;

// How the rows of a list look.
struct RowStyle {
    std::string Name = "Row";
    float Left = 0, Right = 0;  // the row's insets from the parent's sides (0, 0: full width)
    float SeparatorInset = 16;  // the separator's inset from each side of the row
    glm::vec4 Separator = palette::Line;
};

// Rows one under another from a running y: each a tappable rectangle (transparent unless filled) with a
// one-unit separator "Sep" along its bottom, inset from the sides; a row placed at y with height h makes
// the next start at y + h. Other pieces can go between rows by moving the running y. A builder for one
// rebuild: it refers to its parent and kit only while the rebuild runs.
class RowList {
  public:
    RowList(Kit& kit, engine::GameObject& parent, float y = 0, RowStyle style = {});

    // A row `h` high at the running y. A tap runs `onTap` when there is one; without one the row still takes
    // the touch, so nothing under it does. `name` replaces the style's name.
    engine::RectTransform* Add(float h, std::function<void()> onTap = nullptr,
                               glm::vec4 fill = palette::Clear, const std::string& name = "");

    float Y() const { return _y; }
    void Skip(float dy) { _y += dy; }
    void MoveTo(float y) { _y = y; }

  private:
    Kit& _kit;
    engine::GameObject& _parent;
    float _y;
    RowStyle _style;
};

}  // namespace tommerly::app
