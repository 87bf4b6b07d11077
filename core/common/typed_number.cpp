/*
 * Reads typed text as a double, working on a copy with its commas changed.
 */
#include "core/common/typed_number.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/common/invariant_number.h"

namespace tommerly::core {

std::optional<double> TypedNumber::Parse(std::string_view typed) {
    std::string text(typed);
    std::replace(text.begin(), text.end(), ',', '.');
    const auto v = InvariantNumber::ParseDouble(text);
    // Unreadable text and non-finite values give the caller the same empty answer.
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

}  // namespace tommerly::core
