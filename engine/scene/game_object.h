#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace tommerly::engine {

class World;

// A named object in the scene: a transform, components, children it owns, an active flag and a layer.
class GameObject {
  public:
    GameObject(World& world, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    World& GetWorld() const { return _world; }
    const std::string& Name() const { return _name; }
    void SetName(std::string n) { _name = std::move(n); }
    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }
    GameObject* Parent() const { return _parent; }

    int Layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string t) { _tag = std::move(t); }
    // Survives scene loads (there is one scene, so this is only recorded).
    bool KeepAcrossLoads() const { return _keepAcrossLoads; }
    void SetKeepAcrossLoads(bool on) { _keepAcrossLoads = on; }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool on);
    bool IsDestroyed() const { return _destroyed; }
    // What weak handles to this object (and its transform) share (made on first use).
    std::shared_ptr<const LifeFlag> Life() const;

    // A new child under this object with an identity local pose.
    GameObject* CreateChild(std::string name);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroyed) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (const auto& ch : _children)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    // Depth-first, this object first, children in sibling order.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroyed) out.push_back(t);
        for (const auto& ch : _children)
            ch->GetComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    const std::vector<std::unique_ptr<GameObject>>& Children() const { return _children; }
    // The first child with this name that is not destroyed.
    GameObject* FindChild(std::string_view name) const;

  private:
    friend class Transform;
    friend class World;

    void Attach(std::unique_ptr<Component> c);
    void PropagateActive(bool nowActive);
    void MarkDestroyed();

    World& _world;
    std::string _name;
    Transform _transform;
    GameObject* _parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    int _layer = 0;
    std::string _tag;
    bool _activeSelf = true;
    bool _keepAcrossLoads = false;
    bool _destroyed = false;
    mutable std::shared_ptr<LifeFlag> _life;
};

}  // namespace tommerly::engine
