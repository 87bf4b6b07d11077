#pragma once

#include <glm/glm.hpp>

#include <optional>

#include "app/screens/kit/text_style.h"
#include "engine/ui/text.h"

namespace tommerly::app {

// How the check screen's pieces read: its labels are objects called "Label" in the Body face, one line
// unless they wrap; its buttons have a bold one-line caption, 17 points unless given, and an outline inside
// the edge that shows over the transparent and the translucent fills alike.
struct CheckLook {
    static constexpr const char* LabelName = "Label";

    static TextStyle Label(float size, glm::vec4 colour,
                           engine::TextAnchor align = engine::TextAnchor::MiddleLeft, bool bold = false,
                           bool wrap = false, FontRole font = FontRole::Body) {
        return {.Size = size, .Font = font, .Bold = bold, .Color = colour, .Align = align, .Wrap = wrap};
    }

    static ButtonStyle Button(glm::vec4 fill, glm::vec4 ink, std::optional<glm::vec4> outline = std::nullopt,
                              float size = 17) {
        return {.Fill = fill,
                .Ink = ink,
                .Size = size,
                .Bold = true,
                .Font = FontRole::Body,
                .Wrap = false,
                .Outline = outline,
                .OutlineInside = true};
    }
};

}  // namespace tommerly::app
