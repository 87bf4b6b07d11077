/*
 * Owns a subtree of children and components and turns changes of activity into life cycle
 * callbacks. Attach and SetActive both lead to Awake, then OnEnable, then a queued Start, with
 * flags on the component preventing repeats. Destruction has two stages: MarkDestroyed flags the
 * subtree so that lookups skip it, and the destructor later unregisters and frees it.
 */
#include "engine/scene/game_object.h"

#include "engine/scene/world.h"

namespace tommerly::engine {

GameObject::GameObject(World& world, std::string name)
    : _world(world), _name(std::move(name)), _transform(*this) {}

GameObject::~GameObject() {
    if (_life) _life->Alive = false;
    // Children first, then components in reverse order of adding.
    _children.clear();
    // Unregister takes the component's pointer, so it runs while the component still exists.
    while (!_components.empty()) {
        _world.Unregister(_components.back().get());
        _components.pop_back();
    }
}

std::shared_ptr<const LifeFlag> GameObject::Life() const {
    if (!_life) _life = std::make_shared<LifeFlag>(LifeFlag{!_destroyed});
    return _life;
}

namespace detail {
std::shared_ptr<const LifeFlag> LifeOf(const GameObject& o) {
    return o.Life();
}
std::shared_ptr<const LifeFlag> LifeOf(const Transform& t) {
    return t.Object().Life();
}
}  // namespace detail

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o; o = o->_parent)
        if (!o->_activeSelf) return false;
    return true;
}

void GameObject::SetActive(bool on) {
    if (on == _activeSelf) return;
    // Compared before and after because an ancestor may decide: under a switched-off parent both
    // are false, so only the flag changes and no callback runs.
    const bool was = ActiveInHierarchy();
    _activeSelf = on;
    const bool now = ActiveInHierarchy();
    if (was != now) PropagateActive(now);
}

void GameObject::PropagateActive(bool nowActive) {
    // Components are told in the order they were added, parents before children. A child that is switched
    // off itself hears nothing. Called only on an object whose state in the hierarchy did change.
    for (size_t i = 0; i < _components.size(); ++i) {
        // The index and raw pointer stay usable if a callback adds a component and the vector
        // reallocates.
        Component* c = _components[i].get();
        if (c->_destroyed) continue;
        if (nowActive) {
            if (!c->_awoken) {
                c->_awoken = true;
                _world.Guard(c, "Awake", &Component::Awake);
            }
            // Read after Awake, which may have disabled the component or already caused OnEnable
            // through SetEnabled.
            if (c->_enabled && !c->_enabledCalled) {
                c->_enabledCalled = true;
                _world.Guard(c, "OnEnable", &Component::OnEnable);
                _world.QueueStart(c);
            }
        } else if (c->_enabledCalled) {
            c->_enabledCalled = false;
            // Routines stop before OnDisable runs; Component::SetEnabled makes no such call.
            _world.StopRoutines(c);
            _world.Guard(c, "OnDisable", &Component::OnDisable);
        }
    }
    for (size_t i = 0; i < _children.size(); ++i)
        if (_children[i]->_activeSelf) _children[i]->PropagateActive(nowActive);
}

GameObject* GameObject::CreateChild(std::string name) {
    auto child = std::make_unique<GameObject>(_world, std::move(name));
    child->_parent = this;
    // The child has its own allocation, so this pointer survives growth of the vector.
    GameObject* raw = child.get();
    _children.push_back(std::move(child));
    return raw;
}

GameObject* GameObject::FindChild(std::string_view name) const {
    for (const auto& c : _children)
        if (c->_name == name && !c->_destroyed) return c.get();
    return nullptr;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // Must precede Register and Awake, since the component reaches its transform and world through
    // this pointer.
    raw->_object = this;
    _components.push_back(std::move(c));
    _world.Register(raw);
    // On an inactive object Awake and OnEnable wait for PropagateActive.
    if (ActiveInHierarchy()) {
        raw->_awoken = true;
        _world.Guard(raw, "Awake", &Component::Awake);
        if (raw->_enabled && !raw->_destroyed && !raw->_enabledCalled) {
            raw->_enabledCalled = true;
            _world.Guard(raw, "OnEnable", &Component::OnEnable);
            _world.QueueStart(raw);
        }
    }
}

void GameObject::MarkDestroyed() {
    // A repeated call ends here without walking the subtree again.
    if (_destroyed) return;
    _destroyed = true;
    if (_life) _life->Alive = false;
    for (auto& c : _components)
        c->MarkDestroyed();
    for (auto& ch : _children)
        ch->MarkDestroyed();
}

}  // namespace tommerly::engine
