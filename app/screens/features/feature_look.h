#pragma once

#include <glm/glm.hpp>

#include <string_view>

#include "app/screens/kit/row_list.h"
#include "app/screens/kit/text_style.h"
#include "app/screens/palette.h"

namespace tommerly::app {

class Kit;

// The feature tabs' palette (drawn over the camera image: a softer accent and a greyer dim) and the styles
// their labels, rows and buttons are made with. Labels use the Body face; one-line texts do not wrap.
struct FeatureLook {
    static constexpr glm::vec4 Ground = palette::FeatureGround;
    static constexpr glm::vec4 Ink = palette::Ink;
    static constexpr glm::vec4 Dim = palette::CameraDim;
    static constexpr glm::vec4 Ok = palette::Ok;
    static constexpr glm::vec4 Bad = palette::Bad;
    static constexpr glm::vec4 Timber = palette::CameraTimber;
    static constexpr glm::vec4 Line = palette::FeatureLine;
    // Dark text on a Timber fill, a chosen option's faint fill and a price field's fill.
    static constexpr glm::vec4 OnTimber{0.07f, 0.086f, 0.114f, 1};
    static constexpr glm::vec4 ChosenFill{1, 1, 1, 0.05f};
    static constexpr glm::vec4 FieldFill{1, 1, 1, 0.06f};

    enum class Align { Left, Right, Centre };

    // A label's look: top-aligned on the side it is placed from.
    static TextStyle Label(float size, glm::vec4 colour, bool bold = false, bool wrap = false,
                           Align align = Align::Left) {
        const engine::TextAnchor anchor = align == Align::Right    ? engine::TextAnchor::UpperRight
                                          : align == Align::Centre ? engine::TextAnchor::UpperCenter
                                                                   : engine::TextAnchor::UpperLeft;
        return {.Size = size,
                .Font = FontRole::Body,
                .Bold = bold,
                .Color = colour,
                .Align = anchor,
                .Wrap = wrap};
    }
    // Full-width rows with their separator 16 in from each side.
    static RowStyle Rows() { return {.Separator = Line}; }
    // How many lines `s` takes when wrapped at spaces into `width` units in the Body face at `size`, so a
    // row can grow to hold a long text instead of letting it run into the next.
    static int LinesOf(Kit& kit, std::string_view s, float size, bool bold, float width);
    // A Timber button with dark bold text of size 15.
    static ButtonStyle Primary() {
        return {.Fill = Timber, .Ink = OnTimber, .Size = 15, .Font = FontRole::Body};
    }
};

}  // namespace tommerly::app
