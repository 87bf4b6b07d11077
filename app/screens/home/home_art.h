#pragma once

#include <memory>

namespace tommerly::engine {
class Font;
class GameObject;
}  // namespace tommerly::engine

namespace tommerly::app {

// The drawn pictures of the home page, built from rectangles: the wordmark's mark, the dimension rule with
// "AR", and the timber wall frame with a window and two dimension lines. Each is a transparent block at
// (x, y) of its parent; `mono` is the face of the figures.
class HomeArt {
  public:
    // "Mark", 88 × 88.
    static void Mark(engine::GameObject& parent, float x, float y);
    // "Rule", 390 × 14.
    static void Rule(engine::GameObject& parent, float y, const std::shared_ptr<engine::Font>& mono);
    // "Frame", 357 × 132.
    static void Frame(engine::GameObject& parent, float x, float y, const std::shared_ptr<engine::Font>& mono);
};

}  // namespace tommerly::app
