#pragma once

#include <optional>
#include <string>

namespace tommerly::core {

// One option as a customer or guest sees it.
struct GuestOption {
    std::string Id;
    std::string LabelNo;
    std::optional<std::string> PriceNo;  // absent when the principal may not see prices
};

}  // namespace tommerly::core
