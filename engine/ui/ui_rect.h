#pragma once

#include <glm/glm.hpp>

#include <algorithm>

namespace tommerly::engine {

// An axis-aligned rectangle on the canvas (units) or the screen (pixels); y grows upward.
struct UiRect {
    glm::vec2 Min{0};
    glm::vec2 Max{0};

    glm::vec2 Size() const { return Max - Min; }
    glm::vec2 Center() const { return (Min + Max) * 0.5f; }
    bool Contains(glm::vec2 p) const { return p.x >= Min.x && p.x <= Max.x && p.y >= Min.y && p.y <= Max.y; }
    bool Empty() const { return Max.x <= Min.x || Max.y <= Min.y; }
    UiRect Intersect(const UiRect& o) const {
        UiRect r{glm::max(Min, o.Min), glm::min(Max, o.Max)};
        r.Max = glm::max(r.Max, r.Min);
        return r;
    }
    UiRect Scaled(float s) const { return {Min * s, Max * s}; }
    bool operator==(const UiRect&) const = default;
};

}  // namespace tommerly::engine
