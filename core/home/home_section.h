#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/home/home_card.h"

namespace tommerly::core {

// A titled group of cards on the home page.
struct HomeSection {
    std::string Key;  // stable id
    std::string HeadingNo;
    std::vector<HomeCard> Cards;
    std::optional<std::string> EmptyNo;  // shown when there are no cards
};

}  // namespace tommerly::core
