#pragma once

#include <string>
#include <string_view>

#include "core/pricing/fidelity.h"

namespace tommerly::core {

// Lengths and areas from a phone scan are written so that nobody takes them for measurements. Numbers here
// use a decimal comma and no grouping on every device.
class SketchRules {
  public:
    static constexpr double RoundingMm = 100.0;
    static constexpr const char* MarkerNo = "Skisse — ikke mål";
    static constexpr const char* ExplainNo =
        "Tallene her kommer fra en skanning med telefon og er omtrentlige. De er rundet til nærmeste 10 cm "
        "og kan "
        "ikke brukes til bestilling eller kapping. Veggtykkelse, tak og det som er bak overflatene er ikke "
        "med i "
        "skanningen.";

    // Skisse: "ca. 1,2 m" (nearest 10 cm); Presis: "1234 mm"; "—" for a value that is not finite.
    static std::string LengthNo(double mm, Fidelity f);
    // Presis: "12,30 m²"; Skisse: "ca. 12,5 m²" / "ca. 12 m²" (nearest half square metre).
    static std::string AreaNo(double m2, Fidelity f);
    static std::string Comma(std::string_view s);
};

}  // namespace tommerly::core
