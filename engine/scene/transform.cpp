/*
 * Keeps each object's pose as local values and derives world values on demand through the parent
 * chain. An object is owned by its parent's child list or, at the top level, by the world, and the
 * hierarchy methods here search and edit those lists. Setters for world values convert into the
 * parent's space and end in the local setters, which call MarkDirty. The next LocalToWorld call
 * then rebuilds the matrices that went stale.
 */
#include "engine/scene/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>

#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::engine {

Transform* Transform::Parent() const {
    return _owner._parent ? &_owner._parent->_transform : nullptr;
}

size_t Transform::ChildCount() const {
    return _owner._children.size();
}

Transform* Transform::GetChild(size_t i) const {
    return &_owner._children.at(i)->_transform;
}

size_t Transform::SiblingIndex() const {
    const auto& list = _owner._parent ? _owner._parent->_children : _owner._world._roots;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &_owner) return i;
    return 0;
}

void Transform::SetSiblingIndex(size_t index) {
    auto& list = _owner._parent ? _owner._parent->_children : _owner._world._roots;
    const size_t from = SiblingIndex();
    // An index past the end means the last place. The target is the final position: moving A to 2
    // in A B C D first leaves B C D, and inserting at 2 gives B C A D.
    index = std::min(index, list.size() - 1);
    if (from == index) return;
    auto moved = std::move(list[from]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(moved));
}

void Transform::SetAsLastSibling() {
    const auto& list = _owner._parent ? _owner._parent->_children : _owner._world._roots;
    SetSiblingIndex(list.size() - 1);
}

// An object counts as its own child here, which lets SetParent reject the object itself and its
// descendants with one test.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->Parent())
        if (t == &other) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* newParent = parent ? &parent->_owner : nullptr;
    if (newParent == _owner._parent) return;
    if (parent && parent->IsChildOf(*this))
        throw std::invalid_argument("Transform::SetParent(): an object cannot be moved under itself");
    if (newParent && &newParent->_world != &_owner._world)
        throw std::invalid_argument("Transform::SetParent(): both objects must be in the same world");

    // World values have to be read before the lists and _parent change, because they are computed
    // through the old parent.
    const glm::vec3 worldPos = Position();
    const glm::quat worldRot = Rotation();
    const glm::vec3 worldScale = LossyScale();
    const bool wasActive = _owner.ActiveInHierarchy();

    auto& from = _owner._parent ? _owner._parent->_children : _owner._world._roots;
    auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == &_owner; });
    std::unique_ptr<GameObject> self = std::move(*it);
    from.erase(it);
    auto& to = newParent ? newParent->_children : _owner._world._roots;
    to.push_back(std::move(self));
    _owner._parent = newParent;

    // Expresses the old world pose in the new parent's space: world x 5 under an unrotated,
    // unscaled parent at x 2 becomes local x 3, and world scale 2 under parent scale 4 becomes
    // 0.5.
    if (worldPositionStays) {
        if (parent) {
            _localPosition = parent->InverseTransformPoint(worldPos);
            _localRotation = glm::inverse(parent->Rotation()) * worldRot;
            const glm::vec3 ps = parent->LossyScale();
            _localScale = worldScale / ps;
        } else {
            _localPosition = worldPos;
            _localRotation = worldRot;
            _localScale = worldScale;
        }
    }
    MarkDirty();
    // Ancestors count towards being active, so the move alone can switch the object on or off.
    const bool nowActive = _owner.ActiveInHierarchy();
    if (wasActive != nowActive) _owner.PropagateActive(nowActive);
}

void Transform::SetLocalPosition(glm::vec3 p) {
    _localPosition = p;
    MarkDirty();
}
void Transform::SetLocalRotation(glm::quat q) {
    _localRotation = q;
    MarkDirty();
}
void Transform::SetLocalScale(glm::vec3 s) {
    _localScale = s;
    MarkDirty();
}
void Transform::SetLocalPositionAndRotation(glm::vec3 p, glm::quat q) {
    _localPosition = p;
    _localRotation = q;
    MarkDirty();
}

glm::vec3 Transform::Position() const {
    return glm::vec3(LocalToWorld()[3]);
}

glm::quat Transform::Rotation() const {
    const Transform* p = Parent();
    return p ? p->Rotation() * _localRotation : _localRotation;
}

glm::vec3 Transform::LossyScale() const {
    const Transform* p = Parent();
    return p ? p->LossyScale() * _localScale : _localScale;
}

void Transform::SetPosition(glm::vec3 p) {
    const Transform* parent = Parent();
    SetLocalPosition(parent ? parent->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(glm::quat q) {
    const Transform* parent = Parent();
    SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * q : q);
}

void Transform::SetPositionAndRotation(glm::vec3 p, glm::quat q) {
    const Transform* parent = Parent();
    if (parent)
        SetLocalPositionAndRotation(parent->InverseTransformPoint(p), glm::inverse(parent->Rotation()) * q);
    else
        SetLocalPositionAndRotation(p, q);
}

// Scale applies first, then rotation, then translation: with scale 2, no rotation and position
// (1,0,0), the local point (1,0,0) lands on (3,0,0).
glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1), _localPosition);
    m *= glm::mat4_cast(_localRotation);
    return glm::scale(m, _localScale);
}

const glm::mat4& Transform::LocalToWorld() const {
    // The parent's call refreshes its own ancestors first, so a clean transform has no dirty one
    // above it. MarkDirty relies on that when it stops early.
    if (_dirty) {
        const Transform* p = Parent();
        _localToWorld = p ? p->LocalToWorld() * LocalMatrix() : LocalMatrix();
        _dirty = false;
    }
    return _localToWorld;
}

uint64_t Transform::WorldVersion() const {
    return _version;
}

void Transform::MarkDirty() {
    // A dirty transform's whole subtree is already dirty and has been counted since it was last read.
    ++_version;
    // Comes ahead of the early return, so a watched transform reports a change made to it even
    // while its matrix is still stale.
    if (_moveWatchers > 0) _owner.GetWorld().GetPhysics().MarkMoved();
    if (_dirty) return;
    _dirty = true;
    for (auto& c : _owner._children)
        c->_transform.MarkDirty();
}

}  // namespace tommerly::engine
