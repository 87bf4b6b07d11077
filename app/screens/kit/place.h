#pragma once

namespace tommerly::engine {
class RectTransform;
}

namespace tommerly::app {

// Which point of the parent a placed rectangle hangs from; the rectangle's own matching point (its pivot)
// sits there, moved by (x, y).
enum class Anchor { TopLeft, Top, TopRight, Left, Centre, Right, BottomLeft, Bottom, BottomRight };

// Where a piece of a screen goes in its parent, in reference units, x growing to the right and y growing
// downward whatever the anchor: {16, 20, 200, 22} is the primitives' top-left convention, {-14, 12, 140,
// 18, Anchor::TopRight} is 14 in from the right edge, {0, -150, 340, 74, Anchor::Centre} is 150 above the
// centre. The named forms stretch with the parent.
struct Place {
    enum class Shape {
        Point,         // X, Y, W, H from the anchor
        Fill,          // every edge inset: X left, Y top, Right, Bottom
        Across,        // full width less X and Right; top edge Y below the parent's top; H high
        AcrossMiddle,  // full width less X and Right; centre Y below the parent's centre; H high
        AcrossBottom,  // full width less X and Right; bottom edge Y above the parent's bottom; H high
    };

    float X = 0, Y = 0, W = 0, H = 0;
    app::Anchor Anchor = Anchor::TopLeft;
    Shape Kind = Shape::Point;
    float Right = 0, Bottom = 0;

    static Place Fill(float left = 0, float top = 0, float right = 0, float bottom = 0) {
        return {left, top, 0, 0, Anchor::TopLeft, Shape::Fill, right, bottom};
    }
    static Place Across(float y, float h, float left = 0, float right = 0) {
        return {left, y, 0, h, Anchor::TopLeft, Shape::Across, right, 0};
    }
    static Place AcrossMiddle(float y, float h, float left = 0, float right = 0) {
        return {left, y, 0, h, Anchor::TopLeft, Shape::AcrossMiddle, right, 0};
    }
    static Place AcrossBottom(float y, float h, float left = 0, float right = 0) {
        return {left, y, 0, h, Anchor::TopLeft, Shape::AcrossBottom, right, 0};
    }
    // The content column of a 390-wide sheet: x 16, 357 wide.
    static Place Column(float y, float h) { return {16, y, 357, h}; }

    // Sets anchors, pivot, position and size of `rt`.
    void Apply(engine::RectTransform& rt) const;
};

}  // namespace tommerly::app
