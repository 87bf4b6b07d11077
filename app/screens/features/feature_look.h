#pragma once

#include <glm/glm.hpp>

#include <string_view>

#include "app/screens/kit/row_list.h"
#include "app/screens/kit/text_style.h"
#include "app/screens/palette.h"

namespace tommerly::app {

class Kit;

// The styles the feature tabs' labels, rows and buttons are made with, in the colours of the screens over
// the camera image. Labels use the Body face; one-line texts do not wrap.
struct FeatureLook {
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
    static RowStyle Rows() { return {.Separator = palette::CameraLine}; }
    // How many lines `s` takes when wrapped at spaces into `width` units in the Body face at `size`, so a
    // row can grow to hold a long text instead of letting it run into the next.
    static int LinesOf(Kit& kit, std::string_view s, float size, bool bold, float width);
    // A Timber button with dark bold text of size 15.
    static ButtonStyle Primary() {
        return {
            .Fill = palette::CameraTimber, .Ink = palette::CameraGround, .Size = 15, .Font = FontRole::Body};
    }
};

}  // namespace tommerly::app
