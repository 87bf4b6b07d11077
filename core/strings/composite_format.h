#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/strings/format_arg.h"

namespace tommerly::core {

// Placeholders by position in a display text: "{0}", "{1,6}" (right-aligned in 6), "{1,-6}" (left-aligned),
// "{{" and "}}" for braces. A format part after ":" is accepted and ignored, since the arguments arrive as
// text. Surplus arguments are ignored.
class CompositeFormat {
  public:
    // Absent when the text is not a valid format for these arguments: an unmatched brace, a malformed
    // placeholder, or a position without an argument.
    static std::optional<std::string> Apply(std::string_view format, std::span<const FormatArg> args);
};

}  // namespace tommerly::core
