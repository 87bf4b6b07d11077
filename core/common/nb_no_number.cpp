/*
 * Builds grouped Norwegian number text from a decimal's digit string, and swaps points for commas
 * in existing text.
 */
#include "core/common/nb_no_number.h"

namespace tommerly::core {

std::string NbNoNumber::Whole(const Decimal& v) {
    const Decimal whole = v.RoundWhole();
    std::string digits = whole.ToString();
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative) digits.erase(0, 1);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever a multiple of three digits remains: 2562500 gets one before
        // index 1 and index 4.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += GroupSeparator;
        out.push_back(digits[i]);
    }
    return negative ? MinusSign + out : out;
}

std::string NbNoNumber::WithDecimalComma(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c == '.') c = ',';
    return out;
}

}  // namespace tommerly::core
