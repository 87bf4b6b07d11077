#pragma once

#include <glm/glm.hpp>

#include "app/screens/palette.h"
#include "core/home/home_card.h"

namespace tommerly::app {

// How one card of the home page is drawn: its height, the thumbnail, where its texts go and in which
// colours. A disabled card is faded: its frame, fill and secondary texts keep 45 % of their alpha.
struct HomeCardLook {
    static constexpr float Fade = 0.45f;

    float Height = 76;
    float Thumb = 52;
    float TextX = 78;  // the text column's left edge
    float TextW = 275;
    float TitleY = 15, TitleSize = 17;
    float SubtitleY = 38;
    float StatusY = 62;
    glm::vec4 Frame{0}, Fill{0}, ThumbFrame{0}, ThumbFill{0};
    glm::vec4 Title{0}, Subtitle{0}, Meta{0}, Status{0}, Icon{0};
    // The badge, when the card has one: its width and how it is drawn.
    float BadgeW = 0;
    bool BadgeFilled = false;  // the foreman badge: a Timber fill; any other a Line frame round a Panel fill
    glm::vec4 BadgeInk{0};

    static HomeCardLook For(const core::HomeCard& c);
    // `c`, faded when `enabled` is false.
    static glm::vec4 Faded(glm::vec4 c, bool enabled) {
        return enabled ? c : glm::vec4(glm::vec3(c), c.a * Fade);
    }
};

}  // namespace tommerly::app
