#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/weak_ref.h"
#include "engine/ui/pointer_event.h"

namespace tommerly::engine {

class Graphic;

// Marks the object of an event system as reading the pointer: without it the event system routes nothing.
class PointerInputModule : public Component {};

// Routes touches from the input layer to the UI every frame: a press goes to the first press or click
// handler up the tree from the touched graphic, a click is a press and a release on the same handler with
// no drag in between, a finger that moves past `DragThresholdPx` starts a drag on the first drag handler up
// the tree (and the press no longer clicks). A press also moves the focus to the first selectable up the
// tree, or clears it.
class EventSystem : public Component {
  public:
    float DragThresholdPx = 10;

    // The first active, enabled event system of the world.
    static EventSystem* Current(const World& world);

    // Whether the finger with this id is over a UI graphic that takes touches.
    bool IsPointerOverGameObject(int fingerId = 0) const;
    bool IsPointerOverUi(glm::vec2 pixel) const;
    Graphic* RaycastAt(glm::vec2 pixel) const;

    GameObject* Selected() const;
    void SetSelected(GameObject* o);

  protected:
    void Update() override;
    void OnDisable() override;

  private:
    struct Pointer {
        int FingerId = 0;
        WeakRef<GameObject> Press;  // owner of the press/click handler
        WeakRef<GameObject> Drag;   // owner of the drag handler
        glm::vec2 PressPosition{0};
        glm::vec2 Last{0};
        bool Dragging = false;
        bool Eligible = true;
        bool Seen = false;
    };
    void Began(Pointer& p, glm::vec2 at);
    void Moved(Pointer& p, glm::vec2 at);
    void Ended(Pointer& p, glm::vec2 at, bool canceled);
    PointerEvent EventFor(const Pointer& p, glm::vec2 at) const;

    std::vector<Pointer> _pointers;
    WeakRef<GameObject> _selected;
};

}  // namespace tommerly::engine
