#include "app/screens/home/home_art.h"

#include <array>
#include <vector>

#include "app/screens/home/home_ui.h"
#include "app/screens/kit/kit.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"

namespace tommerly::app {

namespace {

struct Piece {
    float x, y, w, h;
};

// A figure of a dimension, centred in its box.
void Figure(Kit& kit, engine::GameObject& parent, const char* s, float size, const Place& at) {
    kit.Text(parent, s, at,
             {.Size = size,
              .Font = FontRole::Mono,
              .Color = palette::Blueprint,
              .Align = engine::TextAnchor::MiddleCenter,
              .Wrap = false});
}

}  // namespace

engine::RectTransform* HomeArt::Mark(Kit& kit, engine::GameObject& parent, float x, float y) {
    constexpr float k = 0.88f;
    engine::RectTransform* mark = kit.Area(parent, "Mark", {x, y, 88, 88});
    // Two plates and three posts in timber, a dimension line under them.
    constexpr std::array<Piece, 5> timber{
        {{18, 22, 68, 7}, {14, 60, 68, 7}, {22, 29, 7, 31}, {46.5f, 29, 7, 31}, {71, 29, 7, 31}}};
    constexpr std::array<Piece, 3> blueprint{{{18, 75, 64, 2}, {18, 71, 2, 9}, {80, 71, 2, 9}}};
    for (const Piece& p : timber)
        kit.Block(mark->Object(), "piece", {p.x * k, p.y * k, p.w * k, p.h * k}, palette::Timber);
    for (const Piece& p : blueprint)
        kit.Block(mark->Object(), "line", {p.x * k, p.y * k, p.w * k, p.h * k}, palette::Blueprint);
    return mark;
}

engine::RectTransform* HomeArt::Rule(Kit& kit, engine::GameObject& parent, float y) {
    engine::RectTransform* rule = kit.Area(parent, "Rule", {0, y, 390, 14});
    for (float from : {85.0f, 209.0f}) {
        kit.Block(rule->Object(), "dim", {from, 6, 96, 1}, palette::Blueprint);
        kit.Block(rule->Object(), "tick", {from, 2, 1, 9}, palette::Blueprint);
        kit.Block(rule->Object(), "tick", {from + 95, 2, 1, 9}, palette::Blueprint);
    }
    Figure(kit, rule->Object(), "AR", 10, {181, 0, 28, 14});
    return rule;
}

engine::RectTransform* HomeArt::Frame(Kit& kit, engine::GameObject& parent, float x, float y) {
    constexpr float k = 0.92f;
    const glm::vec4 wood{palette::Timber.r * 0.52f, palette::Timber.g * 0.44f, palette::Timber.b * 0.26f, 1};
    engine::RectTransform* frame = kit.Area(parent, "Frame", {x, y, 357, 132});
    engine::GameObject& f = frame->Object();
    std::vector<Piece> pieces{{16, 26, 308, 11},                      // top plate
                              {16, 126, 308, 11},                     // bottom plate
                              {116, 52, 109, 14},                     // header
                              {125, 100, 91, 9},                      // sill
                              {150, 109, 9, 17},  {182, 109, 9, 17},  // short studs under the sill
                              {150, 37, 9, 15},   {182, 37, 9, 15}};  // and above the header
    for (float studX : {16.0f, 66.0f, 116.0f, 216.0f, 266.0f, 315.0f})
        pieces.push_back({studX, 37, 9, 89});
    for (const Piece& p : pieces) {
        engine::RectTransform* piece =
            kit.Block(f, "piece", {p.x * k, p.y * k, p.w * k, p.h * k}, palette::Timber);
        kit.Block(piece->Object(), "wood", Place::Fill(1.5f, 1.5f, 1.5f, 1.5f), wood);
    }
    // The window pane stands where it is drawn, unscaled: a Blueprint outline round a faint Blueprint wash.
    // The wash is mixed with the ground, so that it does not show the outline's fill through it.
    engine::RectTransform* glass = kit.Block(f, "glass", {115, 60.72f, 83.72f, 31.28f}, palette::Blueprint);
    const glm::vec4 wash = glm::mix(palette::Ground, palette::Blueprint, 0.14f);
    kit.Block(glass->Object(), "pane", {1, 1, 81.72f, 29.28f}, {glm::vec3(wash), 1});
    // "c/c 600" across the first stud spacing and "1190" across the window, below the frame: a line with
    // end ticks, the figure above it. Scaled with the frame in both directions: unscaled, the lines would
    // fall 4 units under the search box that follows the drawing.
    struct Dimension {
        float a, b;
        const char* label;
    };
    for (const Dimension& d : {Dimension{20.5f, 70.5f, "c/c 600"}, Dimension{125, 216, "1190"}}) {
        const float a = d.a * k, b = d.b * k;
        kit.Block(f, "dim", {a, 152 * k, b - a, 1}, palette::Blueprint);
        kit.Block(f, "tick", {a, 148 * k, 1, 9}, palette::Blueprint);
        kit.Block(f, "tick", {b - 1, 148 * k, 1, 9}, palette::Blueprint);
        Figure(kit, f, d.label, 9, {a, 136 * k, b - a, 12});
    }
    return frame;
}

}  // namespace tommerly::app
