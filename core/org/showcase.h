#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tommerly::core {

// A show house that customers and guests may look at.
struct Showcase {
    std::string Id;
    std::string FirmaId;
    std::string NavnNo;
    std::string AdresseNo;
    bool Offentlig = false;  // open to every private account
    std::string ModelSha;    // the house's geometry reference
    // When present, customers and guests see only these options.
    std::optional<std::vector<std::string>> GuestVisibleOptionIds;
};

}  // namespace tommerly::core
