/*
 * Turns a Place, whose y grows downward, into the anchors, pivot and offsets of a rectangle whose
 * y grows upward. Apply picks the anchors by shape and negates Y where it is measured from the top
 * or the centre.
 */
#include "app/screens/kit/place.h"

#include <glm/glm.hpp>

#include "engine/ui/rect_transform.h"

namespace tommerly::app {

namespace {
// The anchor as a fraction of the parent, with (0, 0) at the bottom left and (1, 1) at the top
// right.
glm::vec2 PointOf(Anchor a) {
    switch (a) {
        case Anchor::TopLeft:
            return {0, 1};
        case Anchor::Top:
            return {0.5f, 1};
        case Anchor::TopRight:
            return {1, 1};
        case Anchor::Left:
            return {0, 0.5f};
        case Anchor::Centre:
            return {0.5f, 0.5f};
        case Anchor::Right:
            return {1, 0.5f};
        case Anchor::BottomLeft:
            return {0, 0};
        case Anchor::Bottom:
            return {0.5f, 0};
        case Anchor::BottomRight:
            return {1, 0};
    }
    // Reached only by a value outside the enum, which counts as top left.
    return {0, 1};
}
}  // namespace

void Place::Apply(engine::RectTransform& rt) const {
    switch (Kind) {
        case Shape::Point:
            rt.AnchorAt(PointOf(Anchor));
            rt.AnchoredPosition = {X, -Y};
            rt.SizeDelta = {W, H};
            return;
        case Shape::Fill:
            rt.AnchorMin = {0, 0};
            rt.AnchorMax = {1, 1};
            rt.Pivot = {0.5f, 0.5f};
            // Lower left corner, then upper right: Fill(0, 56, 0, 0) gives (0, 0) and (0, -56).
            rt.SetOffsets({X, Bottom}, {-Right, -Y});
            return;
        case Shape::Across:
            rt.AnchorMin = {0, 1};
            rt.AnchorMax = {1, 1};
            rt.Pivot = {0.5f, 1};
            rt.SetOffsets({X, -Y - H}, {-Right, -Y});
            return;
        case Shape::AcrossMiddle:
            rt.AnchorMin = {0, 0.5f};
            rt.AnchorMax = {1, 0.5f};
            rt.Pivot = {0.5f, 0.5f};
            // Half the height goes to each side of the centre: y 0 and h 172 give -86 and 86.
            rt.SetOffsets({X, -Y - H / 2}, {-Right, -Y + H / 2});
            return;
        case Shape::AcrossBottom:
            rt.AnchorMin = {0, 0};
            rt.AnchorMax = {1, 0};
            rt.Pivot = {0.5f, 0};
            // Y is not negated here, as it already counts upward from the bottom edge.
            rt.SetOffsets({X, Y}, {-Right, Y + H});
            return;
    }
}

}  // namespace tommerly::app
