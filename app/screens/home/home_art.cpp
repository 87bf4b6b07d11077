#include "app/screens/home/home_art.h"

#include <array>

#include "app/screens/home/home_ui.h"
#include "app/screens/ui.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {

namespace {

struct Piece {
    float x, y, w, h;
};

constexpr glm::vec4 Clear{0, 0, 0, 0};

// A dimension line from `a` to `b` at height `y`, with 1 × 9 end ticks 4 units higher.
void DimensionLine(engine::GameObject& parent, float a, float b, float y, glm::vec4 c) {
    Ui::Block(parent, "dim", a, y, b - a, 1, c);
    Ui::Block(parent, "tick", a, y - 4, 1, 9, c);
    Ui::Block(parent, "tick", b - 1, y - 4, 1, 9, c);
}

engine::Text* Figure(engine::GameObject& parent, const char* s, float size, float x, float y, float w, float h,
                     const std::shared_ptr<engine::Font>& mono) {
    engine::Text* t = Ui::Text(parent, s, size, engine::TextAnchor::MiddleCenter, HomeUi::Blueprint, x, y, w, h,
                               false);
    if (mono) t->Font = mono;
    return t;
}

}  // namespace

void HomeArt::Mark(engine::GameObject& parent, float x, float y) {
    constexpr float k = 0.88f;
    engine::GameObject& mark = Ui::Block(parent, "Mark", x, y, 88, 88, Clear)->Object();
    // Two plates and three posts in timber, a dimension line under them.
    constexpr std::array<Piece, 5> timber{{{18, 22, 68, 7}, {14, 60, 68, 7}, {22, 29, 7, 31}, {46.5f, 29, 7, 31},
                                           {71, 29, 7, 31}}};
    constexpr std::array<Piece, 3> blueprint{{{18, 75, 64, 2}, {18, 71, 2, 9}, {80, 71, 2, 9}}};
    for (const Piece& p : timber)
        Ui::Block(mark, "piece", p.x * k, p.y * k, p.w * k, p.h * k, HomeUi::Timber);
    for (const Piece& p : blueprint)
        Ui::Block(mark, "line", p.x * k, p.y * k, p.w * k, p.h * k, HomeUi::Blueprint);
}

void HomeArt::Rule(engine::GameObject& parent, float y, const std::shared_ptr<engine::Font>& mono) {
    engine::GameObject& rule = Ui::Block(parent, "Rule", 0, y, 390, 14, Clear)->Object();
    for (float from : {85.0f, 209.0f}) {
        Ui::Block(rule, "dim", from, 6, 96, 1, HomeUi::Blueprint);
        Ui::Block(rule, "tick", from, 2, 1, 9, HomeUi::Blueprint);
        Ui::Block(rule, "tick", from + 95, 2, 1, 9, HomeUi::Blueprint);
    }
    Figure(rule, "AR", 10, 181, 0, 28, 14, mono);
}

void HomeArt::Frame(engine::GameObject& parent, float x, float y, const std::shared_ptr<engine::Font>& mono) {
    constexpr float k = 0.92f;
    const glm::vec4 dark{HomeUi::Timber.r * 0.52f, HomeUi::Timber.g * 0.44f, HomeUi::Timber.b * 0.26f, 1};
    engine::GameObject& frame = Ui::Block(parent, "Frame", x, y, 357, 132, Clear)->Object();
    std::vector<Piece> pieces{{16, 26, 308, 11},   // top plate
                              {16, 126, 308, 11},  // bottom plate
                              {116, 52, 109, 14},  // header
                              {125, 100, 91, 9},   // sill
                              {150, 109, 9, 17},  {182, 109, 9, 17},  // short studs under the sill
                              {150, 37, 9, 15},   {182, 37, 9, 15}};  // and above the header
    for (float sx : {16.0f, 66.0f, 116.0f, 216.0f, 266.0f, 315.0f})
        pieces.push_back({sx, 37, 9, 89});
    for (const Piece& p : pieces) {
        engine::GameObject& piece =
            Ui::Block(frame, "piece", p.x * k, p.y * k, p.w * k, p.h * k, HomeUi::Timber)->Object();
        Ui::Block(piece, "wood", 1.5f, 1.5f, p.w * k - 3, p.h * k - 3, dark);
    }
    // The window pane is placed as it stands, not scaled.
    engine::GameObject& glass = Ui::Block(frame, "glass", 115, 60.72f, 83.72f, 31.28f, HomeUi::Blueprint)->Object();
    Ui::Block(glass, "pane", 1, 1, 81.72f, 29.28f,
              {HomeUi::Blueprint.r, HomeUi::Blueprint.g, HomeUi::Blueprint.b, 0.14f});
    // "c/c 600" over the first stud spacing and "1190" over the window, below the frame.
    struct Dimension {
        float a, b;
        const char* label;
    };
    for (const Dimension& d : {Dimension{20.5f, 70.5f, "c/c 600"}, Dimension{125, 216, "1190"}}) {
        DimensionLine(frame, d.a * k, d.b * k, 152, HomeUi::Blueprint);
        Figure(frame, d.label, 9, d.a * k, 136, (d.b - d.a) * k, 12, mono);
    }
}

}  // namespace tommerly::app
