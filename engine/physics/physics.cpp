#include "engine/physics/physics.h"

#include <algorithm>
#include <limits>

#include "engine/physics/box_collider.h"
#include "engine/scene/game_object.h"

namespace tommerly::engine {
namespace {

constexpr uint32_t LeafSize = 4;
constexpr float Inf = std::numeric_limits<float>::infinity();

// The stretch [tmin, tmax] of the ray's line inside a box, starting from the given bounds. NaN (a ray along a
// face) must not widen it.
void Slab(glm::vec3 o, glm::vec3 invDir, glm::vec3 lo, glm::vec3 hi, float& tmin, float& tmax) {
    for (int a = 0; a < 3; ++a) {
        float t0 = (lo[a] - o[a]) * invDir[a];
        float t1 = (hi[a] - o[a]) * invDir[a];
        if (t0 > t1) std::swap(t0, t1);
        tmin = t0 > tmin ? t0 : tmin;
        tmax = t1 < tmax ? t1 : tmax;
    }
}

// Entry distance of a ray into a box, or infinity when it misses within [0, maxT].
float SlabEnter(glm::vec3 o, glm::vec3 invDir, glm::vec3 lo, glm::vec3 hi, float maxT) {
    float tmin = 0, tmax = maxT;
    Slab(o, invDir, lo, hi, tmin, tmax);
    return tmax < tmin ? Inf : tmin;
}

// Entry distance of a ray into a box from outside, or infinity when it misses within maxT or starts inside
// (a ray that starts inside a collider does not hit it).
float EnterFromOutside(glm::vec3 o, glm::vec3 invDir, glm::vec3 lo, glm::vec3 hi, float maxT) {
    float tmin = -Inf, tmax = Inf;
    Slab(o, invDir, lo, hi, tmin, tmax);
    return tmax < tmin || tmin < 0 || tmin > maxT ? Inf : tmin;
}

}  // namespace

void Physics::Add(BoxCollider* c) {
    _colliders.push_back(c);
    c->GetTransform().AddMoveWatcher();
    _structureDirty = true;
}

void Physics::Remove(BoxCollider* c) {
    auto it = std::find(_colliders.begin(), _colliders.end(), c);
    if (it == _colliders.end()) return;
    _colliders.erase(it);
    c->GetTransform().RemoveMoveWatcher();
    _structureDirty = true;
}

void Physics::FillPrim(Prim& p) const {
    const Transform& t = p.collider->GetTransform();
    p.localToWorld = t.LocalToWorld();
    p.worldToLocal = glm::inverse(p.localToWorld);
    const glm::vec3 half = glm::abs(p.collider->Size()) * 0.5f;
    p.boxLo = p.collider->Center() - half;
    p.boxHi = p.collider->Center() + half;
    glm::vec3 lo(Inf), hi(-Inf);
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner((i & 1) ? p.boxHi.x : p.boxLo.x, (i & 2) ? p.boxHi.y : p.boxLo.y,
                               (i & 4) ? p.boxHi.z : p.boxLo.z);
        const glm::vec3 w = glm::vec3(p.localToWorld * glm::vec4(corner, 1));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    p.lo = lo;
    p.hi = hi;
}

uint32_t Physics::Build(uint32_t begin, uint32_t end) {
    const auto index = static_cast<uint32_t>(_nodes.size());
    _nodes.push_back({});
    glm::vec3 lo(Inf), hi(-Inf), clo(Inf), chi(-Inf);
    for (uint32_t i = begin; i < end; ++i) {
        lo = glm::min(lo, _prims[i].lo);
        hi = glm::max(hi, _prims[i].hi);
        const glm::vec3 c = (_prims[i].lo + _prims[i].hi) * 0.5f;
        clo = glm::min(clo, c);
        chi = glm::max(chi, c);
    }
    _nodes[index].lo = lo;
    _nodes[index].hi = hi;
    if (end - begin <= LeafSize) {
        _nodes[index].first = begin;
        _nodes[index].count = end - begin;
        return index;
    }
    // Split at the median centre along the widest spread of centres.
    const glm::vec3 spread = chi - clo;
    const int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : spread.y >= spread.z ? 1 : 2;
    const uint32_t mid = begin + (end - begin) / 2;
    std::nth_element(
        _prims.begin() + begin, _prims.begin() + mid, _prims.begin() + end,
        [axis](const Prim& a, const Prim& b) { return a.lo[axis] + a.hi[axis] < b.lo[axis] + b.hi[axis]; });
    Build(begin, mid);
    const uint32_t right = Build(mid, end);
    _nodes[index].first = right;
    _nodes[index].count = 0;
    return index;
}

void Physics::Rebuild() {
    _prims.resize(_colliders.size());
    for (size_t i = 0; i < _colliders.size(); ++i) {
        _prims[i].collider = _colliders[i];
        FillPrim(_prims[i]);
    }
    _nodes.clear();
    _nodes.reserve(_prims.empty() ? 0 : 2 * _prims.size() / LeafSize + 2);
    if (!_prims.empty()) Build(0, static_cast<uint32_t>(_prims.size()));
    _structureDirty = false;
    _moved = false;
}

void Physics::Refit() {
    for (auto& p : _prims)
        FillPrim(p);
    // Children always come after their parent, so a backward pass sees children first.
    for (size_t i = _nodes.size(); i-- > 0;) {
        Node& n = _nodes[i];
        if (n.count > 0) {
            n.lo = glm::vec3(Inf);
            n.hi = glm::vec3(-Inf);
            for (uint32_t k = n.first; k < n.first + n.count; ++k) {
                n.lo = glm::min(n.lo, _prims[k].lo);
                n.hi = glm::max(n.hi, _prims[k].hi);
            }
        } else {
            const Node& l = _nodes[i + 1];
            const Node& r = _nodes[n.first];
            n.lo = glm::min(l.lo, r.lo);
            n.hi = glm::max(l.hi, r.hi);
        }
    }
    _moved = false;
}

void Physics::Sync() {
    if (_structureDirty)
        Rebuild();
    else if (_moved)
        Refit();
}

int Physics::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, std::span<RaycastHit> hits) {
    Sync();
    if (_nodes.empty() || hits.empty() || !(maxDistance > 0)) return 0;
    const glm::vec3 invDir = 1.0f / ray.Direction;
    int count = 0;
    const int capacity = static_cast<int>(hits.size());

    uint32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = _nodes[stack[--top]];
        // Once the buffer is full only boxes nearer than the farthest kept hit matter.
        const float reach = count == capacity ? hits[capacity - 1].Distance : maxDistance;
        if (SlabEnter(ray.Origin, invDir, n.lo, n.hi, reach) == Inf) continue;
        if (n.count == 0) {
            if (top + 2 > 64) continue;  // deeper than any tree we build
            stack[top++] = n.first;
            stack[top++] = static_cast<uint32_t>(&n - _nodes.data()) + 1;
            continue;
        }
        for (uint32_t k = n.first; k < n.first + n.count; ++k) {
            const Prim& p = _prims[k];
            const GameObject& obj = p.collider->Object();
            if (!(layerMask & (1u << (obj.Layer() & 31)))) continue;
            // In the collider's own space the box is axis-aligned; an unnormalised direction keeps t in world
            // units.
            const glm::vec3 lo = glm::vec3(p.worldToLocal * glm::vec4(ray.Origin, 1));
            const glm::vec3 ld = glm::vec3(p.worldToLocal * glm::vec4(ray.Direction, 0));
            const float t = EnterFromOutside(lo, 1.0f / ld, p.boxLo, p.boxHi, maxDistance);
            if (t == Inf) continue;
            if (count == capacity && t >= hits[capacity - 1].Distance) continue;
            // The face normal at the entry point, in world space.
            const glm::vec3 lp = lo + ld * t;
            glm::vec3 ln(0);
            float best = Inf;
            for (int a = 0; a < 3; ++a) {
                const float dLo = std::abs(lp[a] - p.boxLo[a]), dHi = std::abs(lp[a] - p.boxHi[a]);
                if (dLo < best) best = dLo, ln = glm::vec3(0), ln[a] = -1;
                if (dHi < best) best = dHi, ln = glm::vec3(0), ln[a] = 1;
            }
            const glm::vec3 wn = glm::normalize(glm::vec3(glm::transpose(p.worldToLocal) * glm::vec4(ln, 0)));
            RaycastHit h{t, ray.GetPoint(t), wn, p.collider};
            int at = count < capacity ? count++ : capacity - 1;
            while (at > 0 && hits[at - 1].Distance > t) {
                hits[at] = hits[at - 1];
                --at;
            }
            hits[at] = h;
        }
    }
    return count;
}

}  // namespace tommerly::engine
