#pragma once

#include <glm/glm.hpp>

namespace tommerly::engine {

class GameObject;

// One finger's press as the UI sees it. Positions are screen pixels, y up.
struct PointerEvent {
    int FingerId = 0;
    glm::vec2 Position{0};
    glm::vec2 Delta{0};
    glm::vec2 PressPosition{0};
    float ScrollDelta = 0;  // wheel steps, positive away from the user
    GameObject* Pressed = nullptr;
};

// What a component can answer to. The event system finds the first component up the tree from the touched
// graphic that answers each kind.
class PointerPressHandler {
  public:
    virtual ~PointerPressHandler() = default;
    virtual void OnPointerDown(const PointerEvent& e) = 0;
    virtual void OnPointerUp(const PointerEvent& e) = 0;
};

class PointerClickHandler {
  public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEvent& e) = 0;
};

class DragHandler {
  public:
    virtual ~DragHandler() = default;
    virtual void OnBeginDrag(const PointerEvent& e) = 0;
    virtual void OnDrag(const PointerEvent& e) = 0;
    virtual void OnEndDrag(const PointerEvent& e) = 0;
};

class ScrollHandler {
  public:
    virtual ~ScrollHandler() = default;
    virtual void OnScroll(const PointerEvent& e) = 0;
};

// Something that keeps the focus after a press (a text field).
class SelectHandler {
  public:
    virtual ~SelectHandler() = default;
    virtual void OnSelect() = 0;
    virtual void OnDeselect() = 0;
};

}  // namespace tommerly::engine
