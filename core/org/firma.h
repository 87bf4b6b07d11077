#pragma once

#include <string>

namespace tommerly::core {

// A building firm.
struct Firma {
    std::string Id;
    std::string NavnNo;
    std::string OrgNr;  // organisation number, as text
    std::string PrisListeId;
};

}  // namespace tommerly::core
