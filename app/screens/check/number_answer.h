#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tommerly::app {

// What a number prompt makes of the text in its field: the value within the limits (the limits themselves
// included), or the sentence that says why not. The prompt stays open on a refusal.
struct NumberAnswer {
    std::optional<double> Value;
    std::string RefusalNo;

    static constexpr const char* NotUnderstoodNo = "Skjønte ikke tallet. Skriv for eksempel 3480 eller 0,1.";

    // A null text counts as empty.
    static NumberAnswer Read(const std::optional<std::string>& text, std::string_view unit, double lo,
                             double hi);
};

}  // namespace tommerly::app
