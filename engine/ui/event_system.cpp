/*
 * Turns the platform's touches and wheel steps into calls on UI handlers. Update matches each
 * touch to a tracked pointer by finger id and passes it to Began, Moved or Ended. Began fixes who
 * gets the press and who gets a drag, Moved may hand the touch from the first to the second, and
 * Ended decides on the click and releases both. Selection follows the press.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_raycaster.h"

namespace tommerly::engine {

namespace {

// The first active, enabled component of the object that implements H; a null or destroyed object
// has none, so callers can pass either.
template <class H>
H* HandlerOn(GameObject* o) {
    if (!o || o->IsDestroyed()) return nullptr;
    for (const auto& c : o->Components())
        if (auto* h = dynamic_cast<H*>(c.get()); h && c->IsActiveAndEnabled()) return h;
    return nullptr;
}

template <class H>
GameObject* FindUp(GameObject* from) {
    for (GameObject* o = from; o; o = o->Parent())
        if (HandlerOn<H>(o)) return o;
    return nullptr;
}

// The nearest object that takes presses or clicks, in one walk, so the press and the click go to
// the same object.
GameObject* PressOwner(GameObject* from) {
    for (GameObject* o = from; o; o = o->Parent())
        if (HandlerOn<PointerPressHandler>(o) || HandlerOn<PointerClickHandler>(o)) return o;
    return nullptr;
}

}  // namespace

namespace {
// Depth-first, the object before its children, skipping what is switched off; allocates nothing, since
// fields ask for the current system every frame.
EventSystem* FirstLive(const GameObject& o) {
    if (!o.ActiveInHierarchy()) return nullptr;
    for (const auto& c : o.Components())
        if (auto* e = dynamic_cast<EventSystem*>(c.get()); e && e->IsActiveAndEnabled()) return e;
    for (const auto& ch : o.Children())
        if (EventSystem* e = FirstLive(*ch)) return e;
    return nullptr;
}
}  // namespace

EventSystem* EventSystem::Current(const World& world) {
    for (const auto& r : world.Roots())
        if (EventSystem* e = FirstLive(*r)) return e;
    return nullptr;
}

Graphic* EventSystem::RaycastAt(glm::vec2 pixel) const {
    return UiRaycaster::Raycast(GetWorld(), pixel);
}

bool EventSystem::IsPointerOverUi(glm::vec2 pixel) const {
    return RaycastAt(pixel) != nullptr;
}

bool EventSystem::IsPointerOverGameObject(int fingerId) const {
    for (const Touch& t : GetPlatform().Input.Touches())
        if (t.FingerId == fingerId) return IsPointerOverUi(t.Position);
    return false;
}

GameObject* EventSystem::Selected() const {
    return _selected.Get();
}

void EventSystem::SetSelected(GameObject* o) {
    GameObject* was = Selected();
    if (was == o) return;
    // Stored before the callbacks, so a handler that asks for the selection already sees the new
    // one.
    _selected = o;
    if (auto* h = HandlerOn<SelectHandler>(was)) h->OnDeselect();
    if (auto* h = HandlerOn<SelectHandler>(o)) h->OnSelect();
}

PointerEvent EventSystem::EventFor(const Pointer& p, glm::vec2 at) const {
    PointerEvent e;
    e.FingerId = p.FingerId;
    e.Position = at;
    // Measured from the last position, so p.Last may only be updated after the event is built.
    e.Delta = at - p.Last;
    e.PressPosition = p.PressPosition;
    e.Pressed = p.Press.Get();
    return e;
}

void EventSystem::Began(Pointer& p, glm::vec2 at) {
    Graphic* hit = RaycastAt(at);
    GameObject* target = hit ? &hit->Object() : nullptr;
    p.Press = PressOwner(target);
    // Sought apart from the press: on a button inside a draggable list, the button gets the press
    // and the list the drag.
    p.Drag = FindUp<DragHandler>(target);
    p.PressPosition = p.Last = at;
    p.Dragging = false;
    p.Eligible = true;
    if (auto* h = HandlerOn<PointerPressHandler>(p.Press.Get())) h->OnPointerDown(EventFor(p, at));
    // A press on nothing selectable finds null and so clears the selection.
    SetSelected(FindUp<SelectHandler>(target));
}

void EventSystem::Moved(Pointer& p, glm::vec2 at) {
    if (!p.Drag) p.Dragging = false;  // what was dragged has been destroyed
    if (at == p.Last) return;
    // The distance counts from where the finger went down, not from the last move, so a slow drag
    // made of small steps also starts.
    if (p.Drag && !p.Dragging && glm::distance(at, p.PressPosition) >= DragThresholdPx) {
        p.Dragging = true;
        PointerEvent e = EventFor(p, at);
        if (auto* h = HandlerOn<DragHandler>(p.Drag.Get())) h->OnBeginDrag(e);
        // Dragging takes the touch away from what was pressed: it will not click.
        if (p.Press && p.Press != p.Drag) {
            if (auto* h = HandlerOn<PointerPressHandler>(p.Press.Get())) h->OnPointerUp(e);
            p.Press = nullptr;
        }
        // Applies even when one object takes both press and drag: it keeps its press and gets
        // OnPointerUp at the end, but no click.
        p.Eligible = false;
    }
    if (p.Dragging && p.Drag)
        if (auto* h = HandlerOn<DragHandler>(p.Drag.Get())) h->OnDrag(EventFor(p, at));
    p.Last = at;
}

void EventSystem::Ended(Pointer& p, glm::vec2 at, bool canceled) {
    // The last stretch is handled as a move first, so a lift far from the press can still become a
    // drag and lose its click.
    if (!canceled) Moved(p, at);
    // Empty when a drag took the press over, which already sent OnPointerUp.
    if (GameObject* press = p.Press.Get()) {
        PointerEvent e = EventFor(p, at);
        if (auto* h = HandlerOn<PointerPressHandler>(press)) h->OnPointerUp(e);
        if (p.Eligible && !canceled) {
            Graphic* hit = RaycastAt(at);
            // Compares owners, not graphics: pressing a button's label and lifting on its icon
            // still clicks. The press is fetched again because the OnPointerUp handler may have
            // destroyed the object.
            if (PressOwner(hit ? &hit->Object() : nullptr) == p.Press.Get())
                if (auto* h = HandlerOn<PointerClickHandler>(p.Press.Get())) h->OnPointerClick(e);
        }
    }
    if (p.Dragging)
        if (auto* h = HandlerOn<DragHandler>(p.Drag.Get())) h->OnEndDrag(EventFor(p, at));
    // With these cleared, a second call for the same pointer would notify nobody.
    p.Press.Reset();
    p.Drag.Reset();
    p.Dragging = false;
}

void EventSystem::Update() {
    // Without the input module on the same object, neither touches nor the wheel are handled.
    if (!Object().GetComponent<PointerInputModule>()) return;
    const Input& in = GetPlatform().Input;
    for (auto& p : _pointers)
        p.Seen = false;
    for (const Touch& t : in.Touches()) {
        auto it = std::find_if(_pointers.begin(), _pointers.end(),
                               [&](const Pointer& p) { return p.FingerId == t.FingerId; });
        if (t.Phase == TouchPhase::Began) {
            if (it != _pointers.end()) {
                // The finger began again without an end in between: the old press is cancelled,
                // without a click, and the entry is reused.
                Ended(*it, it->Last, true);
            } else {
                Pointer fresh;
                fresh.FingerId = t.FingerId;
                it = _pointers.insert(_pointers.end(), std::move(fresh));
            }
            Began(*it, t.Position);
        } else if (it == _pointers.end()) {
            continue;  // a finger that went down before this system was listening
        } else if (t.Phase == TouchPhase::Ended || t.Phase == TouchPhase::Canceled) {
            Ended(*it, t.Position, t.Phase == TouchPhase::Canceled);
            // Marks the pointer as finished. Seen stays false, so it is erased below, and the
            // negative id keeps the cancelling loop from ending it twice.
            it->FingerId = -1;
            continue;
        } else {
            Moved(*it, t.Position);
        }
        it->Seen = true;
    }
    // Fingers that vanished without an end are cancelled.
    for (auto& p : _pointers)
        if (!p.Seen && p.FingerId >= 0) Ended(p, p.Last, true);
    std::erase_if(_pointers, [](const Pointer& p) { return !p.Seen; });

    if (in.ScrollSteps() != 0) {
        Graphic* hit = RaycastAt(in.ScrollPosition());
        // The wheel goes to the nearest scroll handler at or above what lies under it, whatever
        // the fingers are doing. FindUp returned this object because it has such a handler, so the
        // lookup below is not null.
        if (GameObject* o = FindUp<ScrollHandler>(hit ? &hit->Object() : nullptr)) {
            PointerEvent e;
            e.Position = in.ScrollPosition();
            e.ScrollDelta = in.ScrollSteps();
            HandlerOn<ScrollHandler>(o)->OnScroll(e);
        }
    }
}

// Everything pressed or dragged is told that it is over, with no click, so nothing stays pressed
// while the system is off.
void EventSystem::OnDisable() {
    for (auto& p : _pointers)
        Ended(p, p.Last, true);
    _pointers.clear();
}

}  // namespace tommerly::engine
