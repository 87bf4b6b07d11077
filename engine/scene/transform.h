#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <cstdint>

namespace tommerly::engine {

class GameObject;

// Position, rotation and scale of an object relative to its parent. The world matrix is cached and recomputed
// only after this transform or one above it changed.
class Transform {
  public:
    explicit Transform(GameObject& owner) : _owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& Object() const { return _owner; }

    Transform* Parent() const;
    size_t ChildCount() const;
    Transform* GetChild(size_t i) const;
    size_t SiblingIndex() const;
    void SetAsLastSibling();
    void SetSiblingIndex(size_t i);
    // Moves this object under `parent` (nullptr: to the top level). With `worldPositionStays` the local
    // values are changed so that the object keeps its world pose; without, they stay as they are.
    void SetParent(Transform* parent, bool worldPositionStays = false);
    bool IsChildOf(const Transform& other) const;

    glm::vec3 LocalPosition() const { return _localPosition; }
    glm::quat LocalRotation() const { return _localRotation; }
    glm::vec3 LocalScale() const { return _localScale; }
    void SetLocalPosition(glm::vec3 p);
    void SetLocalRotation(glm::quat q);
    void SetLocalScale(glm::vec3 s);
    void SetLocalPositionAndRotation(glm::vec3 p, glm::quat q);

    glm::vec3 Position() const;
    glm::quat Rotation() const;
    // The world scale as the product of local scales (what a rotated, skewed parent really does is ignored).
    glm::vec3 LossyScale() const;
    void SetPosition(glm::vec3 p);
    void SetRotation(glm::quat q);
    void SetPositionAndRotation(glm::vec3 p, glm::quat q);

    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }

    const glm::mat4& LocalToWorld() const;
    glm::mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    glm::mat4 LocalMatrix() const;

    glm::vec3 TransformPoint(glm::vec3 p) const { return glm::vec3(LocalToWorld() * glm::vec4(p, 1)); }
    glm::vec3 TransformDirection(glm::vec3 d) const { return Rotation() * d; }  // rotation only
    glm::vec3 TransformVector(glm::vec3 v) const { return glm::vec3(LocalToWorld() * glm::vec4(v, 0)); }
    glm::vec3 InverseTransformPoint(glm::vec3 p) const { return glm::vec3(WorldToLocal() * glm::vec4(p, 1)); }
    glm::vec3 InverseTransformDirection(glm::vec3 d) const { return glm::inverse(Rotation()) * d; }
    glm::vec3 InverseTransformVector(glm::vec3 v) const {
        return glm::vec3(WorldToLocal() * glm::vec4(v, 0));
    }

    // Counts every change of this transform's world pose; lets caches of world-space data know they are
    // stale.
    uint64_t WorldVersion() const;

    // World-space caches (the collider index) register here to hear when this transform or one above it
    // moves.
    void AddMoveWatcher() { ++_moveWatchers; }
    void RemoveMoveWatcher() { --_moveWatchers; }

  private:
    friend class GameObject;
    void MarkDirty();

    GameObject& _owner;
    glm::vec3 _localPosition{0};
    glm::quat _localRotation{1, 0, 0, 0};
    glm::vec3 _localScale{1};
    mutable glm::mat4 _localToWorld{1};
    mutable bool _dirty = true;
    uint64_t _version = 0;
    int _moveWatchers = 0;
};

}  // namespace tommerly::engine
