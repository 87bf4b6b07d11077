#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/home/home_card.h"
#include "core/home/home_model.h"

namespace tommerly::app {

// The list part of the home page laid out top-down from y = 0 (reference units): the sections that answer
// the search with their headings, empty texts and cards, the no-match line, the footer and the foot line.
// Pure, so what each role sees can be read without building a screen.
struct HomeListLayout {
    enum class Kind { Heading, Empty, Card, NoMatch, Footer, Foot };
    struct Item {
        Kind What;
        float Y = 0;
        std::string Text;                      // the heading as drawn (spaced), the empty text, …
        const core::HomeCard* Card = nullptr;  // for a card: into the model laid out
    };
    std::vector<Item> Items;
    float Height = 0;  // the running y after the foot line, before the bottom margin

    static constexpr std::string_view NoMatchNo = "Ingen prosjekter passer søket.";

    // `m` must outlive the layout: cards point into it.
    static HomeListLayout For(const core::HomeModel& m, std::string_view query);

    // The larger of 1 and the text's length in UTF-16 units over `perLine`, rounded up.
    static int Lines(std::string_view s, int perLine);
    // The cards drawn, in order.
    std::vector<const core::HomeCard*> Cards() const;
};

}  // namespace tommerly::app
