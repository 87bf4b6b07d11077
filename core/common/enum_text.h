#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tommerly::core {

// Enumeration values in the stored formats, by the names of their members: `names[i]` names value i.
class EnumText {
  public:
    // The member's name; a value without one is written as its number.
    static std::string Name(int value, std::span<const std::string_view> names);
    // A member's name or number, with white space around either; nothing for anything else. The name must
    // match exactly.
    static std::optional<int> Parse(std::string_view text, std::span<const std::string_view> names);
    // As `Parse`, with A–Z and a–z taken as the same.
    static std::optional<int> ParseIgnoringAsciiCase(std::string_view text,
                                                     std::span<const std::string_view> names);
};

}  // namespace tommerly::core
