/*
 * Places the home page's list by walking the model's sections with a running y and recording one
 * item per thing to draw. The search filters cards first, and the headings and the no-match line
 * follow from what is left. The items are plain data that a drawing pass can go through in order.
 */
#include "app/screens/home/home_list_layout.h"

#include <algorithm>

#include "app/screens/home/home_card_look.h"
#include "app/screens/kit/kit.h"
#include "core/common/unicode.h"

namespace tommerly::app {

// Rounds up in whole numbers: 49 units at 48 a line give 96 / 48 = 2, and an empty text is lifted
// to 1. `perLine` must be above zero.
int HomeListLayout::Lines(std::string_view s, int perLine) {
    const int length = static_cast<int>(core::Unicode::ToUtf16(s).size());
    return std::max(1, (length + perLine - 1) / perLine);
}

HomeListLayout HomeListLayout::For(const core::HomeModel& m, std::string_view query) {
    HomeListLayout out;
    float y = 0;
    int drawn = 0;
    const bool searching = !query.empty();
    for (const core::HomeSection& s : m.Sections) {
        std::vector<const core::HomeCard*> cards;
        for (const core::HomeCard& c : s.Cards)
            if (c.Matches(query)) cards.push_back(&c);
        // A search that finds nothing in a section hides it, empty texts and all.
        if (cards.empty() && searching) continue;
        out.Items.push_back({Kind::Heading, y, Kit::Spaced(s.HeadingNo)});
        y += 30;
        // Tests the section's own cards, not the filtered ones. During a search an empty section
        // has already been skipped above.
        if (s.Cards.empty()) {
            const std::string empty = s.EmptyNo.value_or("");
            out.Items.push_back({Kind::Empty, y, empty});
            y += static_cast<float>(Lines(empty, 48)) * 22 + 14;
            continue;
        }
        for (const core::HomeCard* c : cards) {
            out.Items.push_back({Kind::Card, y, c->TitleNo, c});
            // The height comes from the same look the card is drawn with, so the cards cannot
            // overlap; 10 is the gap.
            y += HomeCardLook::For(*c).Height + 10;
            ++drawn;
        }
        y += 10;
    }
    if (searching && drawn == 0) {
        out.Items.push_back({Kind::NoMatch, y, std::string(NoMatchNo)});
        y += 34;
    }
    if (m.FooterNo) {
        out.Items.push_back({Kind::Footer, y, *m.FooterNo});
        y += 30;
    }
    // The foot line does not advance y, so Height is where it starts and the caller must add room
    // for it.
    out.Items.push_back({Kind::Foot, y, ""});
    out.Height = y;
    return out;
}

std::vector<const core::HomeCard*> HomeListLayout::Cards() const {
    std::vector<const core::HomeCard*> out;
    for (const Item& i : Items)
        if (i.What == Kind::Card) out.push_back(i.Card);
    return out;
}

}  // namespace tommerly::app
