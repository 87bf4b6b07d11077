#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "engine/render/texture.h"

namespace tommerly::engine {

// Paints flat shapes into a picture in memory, for pictures that are drawn on the CPU (the simulator's own
// panes) and so come out the same in a window and in a headless run. Coordinates are pixels from the top
// left, colours RGBA in 0…1; a colour's alpha blends it over what is there. Shapes are cut at the picture's
// edges.
class PixelPainter {
  public:
    explicit PixelPainter(Texture& into) : _t(into) {}

    void Fill(glm::vec4 colour);
    void FillRect(glm::vec2 min, glm::vec2 max, glm::vec4 colour);
    // A line `width` pixels wide with round ends.
    void Line(glm::vec2 a, glm::vec2 b, float width, glm::vec4 colour);
    // A closed outline through the points.
    void Outline(const std::vector<glm::vec2>& points, float width, glm::vec4 colour);
    void Disc(glm::vec2 centre, float radius, glm::vec4 colour);
    void Ring(glm::vec2 centre, float radius, float width, glm::vec4 colour);
    // Any simple polygon, filled by the even-odd rule at pixel centres.
    void FillPolygon(const std::vector<glm::vec2>& points, glm::vec4 colour);

  private:
    void Blend(int x, int y, glm::vec4 colour);

    Texture& _t;
};

}  // namespace tommerly::engine
