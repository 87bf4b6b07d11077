#include "app/screens/features/amount_text.h"

#include "core/common/device_culture.h"
#include "core/common/invariant_number.h"
#include "core/common/unicode.h"

namespace tommerly::app {
namespace {

// A space between digit groups: the ordinary, the no-break and the narrow no-break space.
bool IsGroupSpace(char32_t c) {
    return c == U' ' || c == U'\u00A0' || c == U'\u202F';
}

}  // namespace

std::optional<core::Decimal> AmountText::Parse(std::string_view text) {
    const std::string_view t = core::Unicode::Trim(text);
    std::string plain;  // digits and "." only, for the exact decimal reader
    bool digits = false, mark = false, lastWasGroup = false, minus = false;
    size_t i = 0;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        minus = t[0] == '-';
        i = 1;
    }
    while (i < t.size()) {
        const char32_t c = core::Unicode::Next(t, i);
        if (c >= U'0' && c <= U'9') {
            plain += static_cast<char>(c);
            digits = true;
            lastWasGroup = false;
        } else if (c == U'.' || c == U',') {
            if (mark || lastWasGroup) return std::nullopt;
            plain += '.';
            mark = true;
        } else if (IsGroupSpace(c)) {
            // Only between digits of the whole part, one at a time.
            if (!digits || mark || lastWasGroup) return std::nullopt;
            lastWasGroup = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits || lastWasGroup) return std::nullopt;
    // ".5" and "12." read as 0.5 and 12.
    const std::string number = (minus ? "-" : "") + std::string(plain.front() == '.' ? "0" : "") + plain +
                               std::string(plain.back() == '.' ? "0" : "");
    std::optional<core::Decimal> v = core::Decimal::Parse(number);
    if (!v || v->IsNegative()) return std::nullopt;
    return v;
}

std::string AmountText::Format(const core::Decimal& amount) {
    return core::DeviceCulture::UpTo(amount, 2);
}

}  // namespace tommerly::app
