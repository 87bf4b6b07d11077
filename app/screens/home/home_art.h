#pragma once

namespace tommerly::engine {
class GameObject;
class RectTransform;
}  // namespace tommerly::engine

namespace tommerly::app {

class Kit;

// The drawn pictures of the home page, made of rectangles: the wordmark's mark, the dimension rule with
// "AR", and a timber wall frame with a window and two dimension lines. Each is a transparent block at
// (x, y) of its parent.
class HomeArt {
  public:
    // "Mark", 88 × 88.
    static engine::RectTransform* Mark(Kit& kit, engine::GameObject& parent, float x, float y);
    // "Rule", 390 × 14.
    static engine::RectTransform* Rule(Kit& kit, engine::GameObject& parent, float y);
    // "Frame", 357 × 132.
    static engine::RectTransform* Frame(Kit& kit, engine::GameObject& parent, float x, float y);
};

}  // namespace tommerly::app
