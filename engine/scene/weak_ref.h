#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace tommerly::engine {

class GameObject;
class Transform;

// Shared between a scene object (or component) and every weak handle to it; cleared the moment the thing is
// destroyed, which is before it is freed at the end of the frame.
struct LifeFlag {
    bool Alive = true;
};

namespace detail {
std::shared_ptr<const LifeFlag> LifeOf(const GameObject& o);
std::shared_ptr<const LifeFlag> LifeOf(const Transform& t);
template <class T>
std::shared_ptr<const LifeFlag> LifeOf(const T& c) requires requires {
    c.Life();
}
{ return c.Life(); }
}  // namespace detail

// A handle to a scene object, a transform or a component that reads empty once that thing is destroyed, so
// a reference kept past the call that gave it can never reach a dead or freed object. Main thread only, like
// the scene itself.
template <class T>
class WeakRef {
  public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    WeakRef(T* p) : _p(p), _life(p ? detail::LifeOf(*p) : nullptr) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> WeakRef(const WeakRef<U>& o) : WeakRef(static_cast<T*>(o.Get())) {}

    // The thing, or null once it is destroyed (or when the handle was never set).
    T* Get() const { return _life && _life->Alive ? _p : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() {
        _p = nullptr;
        _life.reset();
    }
    // Whether the handle was set to something that has since been destroyed.
    bool Expired() const { return _life && !_life->Alive; }

    friend bool operator==(const WeakRef& a, const T* b) { return a.Get() == b; }
    friend bool operator==(const WeakRef& a, const WeakRef& b) { return a.Get() == b.Get(); }

  private:
    T* _p = nullptr;
    std::shared_ptr<const LifeFlag> _life;
};

}  // namespace tommerly::engine
