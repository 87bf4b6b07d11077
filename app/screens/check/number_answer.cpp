/*
 * Checks typed text in three steps, parsing, lower limit and upper limit, and stops at the first
 * that fails. Value is set only on success and RefusalNo is filled only on refusal, so a caller
 * can test either.
 */
#include "app/screens/check/number_answer.h"

#include "app/screens/check/check_number_format.h"

namespace tommerly::app {

NumberAnswer NumberAnswer::Read(const std::optional<std::string>& text, std::string_view unit, double lo,
                                double hi) {
    const std::optional<double> v = CheckNumberFormat::ReadTyped(text.value_or(""));
    if (!v) return {std::nullopt, NotUnderstoodNo};
    const std::string u(unit);
    // Strict comparisons let the limits themselves through: with lo at 0.1, a value of 0.1 is
    // accepted and 0.05 is refused.
    if (*v < lo)
        return {std::nullopt, CheckNumberFormat::Exact(*v) + " " + u +
                                  " er finere enn AR klarer å uttrykke. Minst " +
                                  CheckNumberFormat::Exact(lo) + " " + u + "."};
    if (*v > hi)
        return {std::nullopt, CheckNumberFormat::Exact(*v) + " " + u +
                                  " er så stort at tallene mister presisjon. Plasser på nytt i stedet."};
    return {v, {}};
}

}  // namespace tommerly::app
