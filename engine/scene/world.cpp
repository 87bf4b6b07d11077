#include "engine/scene/world.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/physics/physics.h"
#include "engine/platform/log.h"
#include "engine/platform/platform.h"

namespace tommerly::engine {

World::World(Platform& platform) : _platform(platform), _physics(std::make_unique<Physics>()) {}

World::~World() {
    // Routines may refer to components; end them first, then the objects.
    for (auto& r : _routines)
        if (r.top) r.top.destroy();
    _routines.clear();
    _roots.clear();
    _detached.clear();
}

GameObject* World::CreateObject(std::string name) {
    _roots.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    return _roots.back().get();
}

namespace {
// A switched-off object hides its whole subtree, so testing ActiveSelf is enough: the search does
// not go below an inactive parent. An object is tested before its children, and those before its
// next sibling.
template <class Pred>
GameObject* FindDepthFirst(const std::vector<std::unique_ptr<GameObject>>& list, Pred pred) {
    for (const auto& o : list) {
        if (o->IsDestroyed() || !o->ActiveSelf()) continue;
        if (pred(*o)) return o.get();
        if (auto* f = FindDepthFirst(o->Children(), pred)) return f;
    }
    return nullptr;
}
}  // namespace

GameObject* World::Find(std::string_view name) const {
    return FindDepthFirst(_roots, [&](const GameObject& o) { return o.Name() == name; });
}

GameObject* World::FindWithTag(std::string_view tag) const {
    return FindDepthFirst(_roots, [&](const GameObject& o) { return o.Tag() == tag; });
}

void World::Destroy(GameObject* o) {
    if (!o || o->IsDestroyed()) return;
    o->MarkDestroyed();
    _destroyObjects.push_back(o);
}

void World::DetachAndDestroy(GameObject* o) {
    if (!o || o->IsDestroyed()) return;
    // Switched off while still in place, so its components hear OnDisable in a hierarchy they know.
    o->SetActive(false);
    if (o->IsDestroyed()) return;  // an OnDisable destroyed it (or its parent)
    // Going through the root list first means one search finds the object wherever it was. Moving
    // it to _detached keeps it allocated but out of look-ups until FlushDestroyed.
    o->GetTransform().SetParent(nullptr);
    auto it = std::find_if(_roots.begin(), _roots.end(), [o](const auto& p) { return p.get() == o; });
    _detached.push_back(std::move(*it));
    _roots.erase(it);
    Destroy(o);
}

void World::Destroy(Component* c) {
    if (!c || c->_destroyed) return;
    c->MarkDestroyed();
    _destroyComponents.push_back(c);
}

void World::Register(Component* c) {
    c->_registryIndex = _components.size();
    _components.push_back(c);
}

// Empties the slot instead of erasing it, as erasing would shift later slots and break stored
// indices. The comparison makes a second call for the same component harmless.
void World::Unregister(Component* c) {
    if (c->_registryIndex < _components.size() && _components[c->_registryIndex] == c) {
        _components[c->_registryIndex] = nullptr;
        ++_deadComponents;
    }
    StopRoutines(c);
}

void World::QueueStart(Component* c) {
    // By registry slot, so a component freed before its start leaves an empty slot rather than a dangling
    // entry.
    if (!c->_started) _pendingStart.push_back(c->_registryIndex);
}

void World::Guard(Component* c, const char* what, void (Component::*fn)()) {
    try {
        (c->*fn)();
    } catch (const std::exception& e) {
        _platform.Log.Exception(ExceptionTypeName(e) + ": " + e.what(),
                                std::string("in ") + what + " on \"" + c->Object().Name() + "\"");
    } catch (...) {
        _platform.Log.Exception("unknown exception",
                                std::string("in ") + what + " on \"" + c->Object().Name() + "\"");
    }
}

void World::Step(float deltaTime) {
    _inFrame = true;
    _time.DeltaTime = deltaTime;
    _time.Time += deltaTime;
    ++_time.FrameCount;

    // Taken out first, so a component queued by one of these Start calls waits for the next Step
    // and cannot grow the list being walked.
    auto starting = std::move(_pendingStart);
    _pendingStart.clear();
    for (size_t slot : starting) {
        Component* c = slot < _components.size() ? _components[slot] : nullptr;
        if (!c || c->_started || !c->IsActiveAndEnabled()) continue;
        // Set before the call, so a Start that throws is not tried again and the component still
        // gets its updates.
        c->_started = true;
        Guard(c, "Start", &Component::Start);
    }

    // Components added during the frame wait for the next one.
    const size_t n = _components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = _components[i];
        if (c && c->_started && c->IsActiveAndEnabled()) Guard(c, "Update", &Component::Update);
    }
    RunRoutines();
    for (size_t i = 0; i < n; ++i) {
        Component* c = _components[i];
        if (c && c->_started && c->IsActiveAndEnabled()) Guard(c, "LateUpdate", &Component::LateUpdate);
    }
    _beforeRender.Raise();
    _render.Raise();
    _inFrame = false;
    FlushDestroyed();
}

void World::StartRoutine(Component* owner, Routine r) {
    if (!r.Valid()) return;
    _routines.push_back(
        RunningRoutine{owner, r.Release(), std::make_unique<detail::RoutineTask>(), false, _time.FrameCount});
    RunningRoutine& entry = _routines.back();
    entry.top.promise().task = entry.task.get();
    entry.task->current = entry.top;
    entry.task->clock = &_time;
    Resume(entry);
    if (entry.stopped || entry.task->done) Finish(entry);
    std::erase_if(_routines, [](const RunningRoutine& e) { return !e.top; });
}

void World::Resume(RunningRoutine& r) {
    if (r.stopped || r.task->done) return;
    // Wakes in the first pass that reaches the time: a 0.5 second wait begun at time 2.0 with 0.25
    // second frames is held at 2.25 and resumed at 2.5.
    if (r.task->wakeAt > _time.Time) return;
    if (r.task->until) {
        bool ready = false;
        try {
            ready = r.task->until();
        } catch (const std::exception& e) {
            _platform.Log.Exception(ExceptionTypeName(e) + ": " + e.what(), "in a routine's wait");
            r.stopped = true;
            return;
        }
        if (!ready) return;
    }
    // The wait types in routine.h store their handle here again, so a null found on the next pass
    // shows that the routine stopped at some other awaitable.
    auto h = std::exchange(r.task->current, nullptr);
    r.task->until = nullptr;
    if (!h) {
        // Waiting on something the frame loop does not drive: nothing will ever resume it.
        r.stopped = true;
        return;
    }
    // Saved and restored because a running routine may start another: _resuming goes from A to B
    // and back to A. StopRoutines compares against it to recognise the running routine.
    RunningRoutine* outer = std::exchange(_resuming, &r);
    h.resume();
    _resuming = outer;
    if (r.task->done && r.task->error) {
        try {
            std::rethrow_exception(r.task->error);
        } catch (const std::exception& e) {
            _platform.Log.Exception(ExceptionTypeName(e) + ": " + e.what(), "in a routine");
        } catch (...) {
            _platform.Log.Exception("unknown exception", "in a routine");
        }
    }
}

// Destroying the outermost coroutine also ends an awaited routine whose Routine object lives in
// its frame. The null handle prevents a second destroy and marks the entry for the next sweep of
// the list.
void World::Finish(RunningRoutine& r) {
    if (r.top) r.top.destroy();
    r.top = nullptr;
}

void World::RunRoutines() {
    // Routines started during this pass, or earlier in this frame (from a Start or an Update), already ran
    // up to their first wait: a wait for the next frame lasts until the next frame.
    auto end = _routines.end();
    for (auto it = _routines.begin(); it != end; ++it) {
        if (it->startedInFrame == _time.FrameCount) continue;
        Resume(*it);
        if (it->stopped || it->task->done) Finish(*it);
    }
    std::erase_if(_routines, [](const RunningRoutine& e) { return !e.top; });
}

size_t World::RunningRoutineCount() const {
    return static_cast<size_t>(std::count_if(_routines.begin(), _routines.end(),
                                             [](const RunningRoutine& r) { return r.top && !r.stopped; }));
}

void World::StopRoutines(const Component* owner) {
    for (auto& r : _routines) {
        if (r.owner != owner || !r.top) continue;
        r.stopped = true;
        // A routine cannot be torn down while it runs; the frame loop finishes it when it gives up control.
        if (&r != _resuming) Finish(r);
    }
}

void World::FlushDestroyed() {
    // Components go before objects, so an object destroyed by a callback in this loop still falls
    // into this flush, while a component destroyed by one goes to the new queue.
    auto components = std::move(_destroyComponents);
    _destroyComponents.clear();
    for (Component* c : components) {
        GameObject& o = c->Object();
        if (o._destroyed) continue;  // goes with its object below
        if (c->_enabledCalled) {
            c->_enabledCalled = false;
            Guard(c, "OnDisable", &Component::OnDisable);
        }
        if (c->_awoken) Guard(c, "OnDestroy", &Component::OnDestroy);
        Unregister(c);
        std::erase_if(o._components, [c](const auto& p) { return p.get() == c; });
    }

    auto objects = std::move(_destroyObjects);
    _destroyObjects.clear();
    for (GameObject* o : objects) {
        if (o->_parent && o->_parent->_destroyed) continue;  // freed with its parent
        struct Tell {
            World& w;
            void operator()(GameObject& g) const {
                for (auto& c : g._components) {
                    if (c->_enabledCalled) {
                        c->_enabledCalled = false;
                        w.Guard(c.get(), "OnDisable", &Component::OnDisable);
                    }
                    if (c->_awoken) w.Guard(c.get(), "OnDestroy", &Component::OnDestroy);
                    w.StopRoutines(c.get());
                }
                for (auto& ch : g._children)
                    (*this)(*ch);
            }
        };
        Tell{*this}(*o);
        auto& list = o->_parent ? o->_parent->_children : _roots;
        const auto same = [o](const auto& p) { return p.get() == o; };
        // After DetachAndDestroy a parentless object is in _detached instead of _roots, so that
        // list is tried when the first held nothing.
        if (std::erase_if(list, same) == 0 && !o->_parent) std::erase_if(_detached, same);
    }

    // Keep the registry dense once many entries have gone.
    if (_pendingStart.empty() && _deadComponents > 64 && _deadComponents * 2 > _components.size()) {
        std::erase(_components, nullptr);
        _deadComponents = 0;
        for (size_t i = 0; i < _components.size(); ++i)
            _components[i]->_registryIndex = i;
    }
}

}  // namespace tommerly::engine
