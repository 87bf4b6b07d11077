/*
 * Converts enumeration values to and from stored text through a name table the caller supplies.
 * Both parsers share one routine and differ just in how they compare names.
 */
#include "core/common/enum_text.h"

#include "core/common/invariant_number.h"
#include "core/common/unicode.h"

namespace tommerly::core {
namespace {

template <typename Same>
std::optional<int> ParseWith(std::string_view text, std::span<const std::string_view> names, Same same) {
    const std::string_view trimmed = Unicode::Trim(text);
    // Names are tried before numbers, so a member named with digits wins over that index; among
    // equal names the lowest index wins.
    for (size_t k = 0; k < names.size(); ++k)
        if (same(names[k], trimmed)) return static_cast<int>(k);
    const auto number = InvariantNumber::ParseInt32(trimmed);
    // With three names "2" gives 2, but "3" gives nothing, so the number `Name` writes for an
    // unnamed value does not read back.
    if (number && *number >= 0 && static_cast<size_t>(*number) < names.size()) return *number;
    return std::nullopt;
}

}  // namespace

std::string EnumText::Name(int value, std::span<const std::string_view> names) {
    if (value >= 0 && static_cast<size_t>(value) < names.size()) return std::string(names[value]);
    return std::to_string(value);
}

std::optional<int> EnumText::Parse(std::string_view text, std::span<const std::string_view> names) {
    return ParseWith(text, names, [](std::string_view a, std::string_view b) { return a == b; });
}

std::optional<int> EnumText::ParseIgnoringAsciiCase(std::string_view text,
                                                    std::span<const std::string_view> names) {
    return ParseWith(text, names, Unicode::EqualsIgnoringAsciiCase);
}

}  // namespace tommerly::core
