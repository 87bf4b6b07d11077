#pragma once

#include <glm/glm.hpp>

#include <optional>

#include "app/screens/palette.h"
#include "app/screens/typo.h"
#include "engine/ui/text.h"

namespace tommerly::app {

// How a label reads: {.Size = 13, .Bold = true, .Color = p.Dim, .Align = engine::TextAnchor::MiddleCenter}.
// Labels never take touches.
struct TextStyle {
    float Size = 14;
    FontRole Font = FontRole::Display;
    bool Bold = false;
    glm::vec4 Color = palette::Ink;
    engine::TextAnchor Align = engine::TextAnchor::UpperLeft;
    bool Wrap = true;       // off: one line that may run past the rectangle
    bool Truncate = false;  // on: lines below the rectangle are cut off; off: they run on below it
    bool Rich = true;       // "<b>" and "</b>" switch bold
};

// A filled block with a centred label that runs an action when tapped.
struct ButtonStyle {
    glm::vec4 Fill = palette::Timber;
    glm::vec4 Ink = palette::Ground;
    float Size = 14;
    bool Bold = true;
    FontRole Font = FontRole::Display;
    bool Wrap = true;                    // off: the label is one line that may run past the block
    std::optional<glm::vec4> Outline{};  // drawn around the fill, `OutlineWidth` units out
    float OutlineWidth = 1.5f;
    // On: the outline is four edges `OutlineWidth` wide inside the block's edge instead, drawn over the
    // fill, so that it shows whatever the fill (a transparent one too).
    bool OutlineInside = false;
};

}  // namespace tommerly::app
