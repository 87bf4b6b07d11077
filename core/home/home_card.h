#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/home/home_action.h"

namespace tommerly::core {

// One card of the home page, as plain data for the screen to draw.
struct HomeCard {
    std::string Id;
    HomeAction Action = HomeAction::None;
    std::string TitleNo;
    std::string SubtitleNo;
    std::optional<std::string> MetaNo;  // a small text at the side
    std::optional<std::string> BadgeNo;
    bool BadgeIsBas = false;  // the badge is the foreman badge
    std::optional<std::string> StatusNo;
    bool Enabled = true;
    std::optional<std::string> DisabledReasonNo;
    bool Large = false;      // drawn as the large single card
    std::string SearchText;  // what the search matches against

    // Whether the card answers a search: an empty query matches everything; otherwise the folded query must
    // occur in the folded search text.
    bool Matches(std::string_view query) const;
    // Lower case without culture, with å, ø, æ, ä, ö, é spelt a, o, ae, a, o, e, so a query typed without
    // Norwegian letters still finds them.
    static std::string Fold(std::optional<std::string_view> s);
};

}  // namespace tommerly::core
