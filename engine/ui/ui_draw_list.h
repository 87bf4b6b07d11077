#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

#include "engine/ui/ui_rect.h"

namespace tommerly::engine {

class Texture;

struct UiVertex {
    glm::vec2 Position;  // pixels, y up
    glm::vec2 Uv;
    glm::vec4 Color;
};

// One draw call: a run of triangles with one texture and one clip rectangle.
struct UiDrawCommand {
    const Texture* Picture = nullptr;  // null: the glyph atlas (which also holds the white block for fills)
    UiRect Clip;                       // pixels
    uint32_t First = 0;                // first vertex
    uint32_t Count = 0;                // vertices (three a triangle)
};

// The UI of one frame as triangles, ready for any backend. Cleared and refilled every frame; its arrays keep
// their capacity, so a steady frame allocates nothing.
class UiDrawList {
  public:
    std::vector<UiVertex> Vertices;
    std::vector<UiDrawCommand> Commands;

    void Clear() {
        Vertices.clear();
        Commands.clear();
    }
    // A quad from `lo` to `hi` (pixels) with texture coordinates `uvLo`..`uvHi`, clipped by `clip`.
    void AddQuad(glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi, glm::vec4 color,
                 const Texture* picture, const UiRect& clip);
};

}  // namespace tommerly::engine
