#pragma once

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/event.h"
#include "engine/scene/frame_time.h"
#include "engine/scene/game_object.h"
#include "engine/scene/routine.h"

namespace tommerly::engine {

class Platform;
class Physics;

// The one scene and its frame loop. Owns the top-level objects (which own their children), delivers the
// component life cycle, drives the routines and destroys what was destroyed at the end of each frame.
// Single-threaded: every call comes from the main thread.
class World {
  public:
    explicit World(Platform& platform);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    Platform& GetPlatform() const { return _platform; }
    Physics& GetPhysics() const { return *_physics; }
    const FrameTime& Time() const { return _time; }

    // A new top-level object, active, at the origin.
    GameObject* CreateObject(std::string name);
    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return _roots; }
    // The first active object with this name, searched depth-first from the top.
    GameObject* Find(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    template <class T>
    T* FindComponent(bool includeInactive = false) const {
        for (const auto& r : _roots)
            if (auto* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    // Destroys at the end of the current frame (or at the next Step when called between frames).
    void Destroy(GameObject* o);
    void Destroy(Component* c);
    // Switches the object off and takes it out of its parent (or the top level) at once, then destroys it
    // like `Destroy`: from this call on no child list, look-up, event or drawing meets it, while code still
    // running on it (the click handler that closed its own sheet) stays safe until the end of the frame.
    void DetachAndDestroy(GameObject* o);

    // One frame: Start for the newly alive, Update, routines, LateUpdate, before-render, render, destruction.
    void Step(float deltaTime);

    // Raised after LateUpdate and before rendering.
    Event<>& BeforeRender() { return _beforeRender; }
    // Raised once a frame to draw; the render backend subscribes.
    Event<>& Render() { return _render; }

    // Routines (called by components).
    void StartRoutine(Component* owner, Routine r);
    void StopRoutines(const Component* owner);
    size_t RunningRoutineCount() const;

  private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    void Register(Component* c);
    void Unregister(Component* c);
    void QueueStart(Component* c);
    void RunRoutines();
    void FlushDestroyed();
    void Guard(Component* c, const char* what, void (Component::*fn)());

    struct RunningRoutine {
        Component* owner;
        Routine::Handle top;
        std::unique_ptr<detail::RoutineTask> task;
        bool stopped = false;
        int64_t startedInFrame = 0;  // it ran up to its first wait then
    };
    void Resume(RunningRoutine& r);
    void Finish(RunningRoutine& r);

    Platform& _platform;
    std::unique_ptr<Physics> _physics;
    FrameTime _time;
    std::vector<std::unique_ptr<GameObject>> _roots;
    std::vector<std::unique_ptr<GameObject>> _detached;  // taken out of the tree, freed at the frame's end
    std::vector<Component*> _components;                 // creation order; null where destroyed
    std::vector<size_t> _pendingStart;                   // registry slots
    std::vector<GameObject*> _destroyObjects;
    std::vector<Component*> _destroyComponents;
    std::list<RunningRoutine> _routines;
    RunningRoutine* _resuming = nullptr;
    Event<> _beforeRender;
    Event<> _render;
    size_t _deadComponents = 0;
    bool _inFrame = false;
};

}  // namespace tommerly::engine
