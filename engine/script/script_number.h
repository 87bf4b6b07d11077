#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace tommerly::engine {

// A number as a script writes it ("2", "-0.62", "1e3"), or nothing when the word is not one.
inline std::optional<float> ScriptNumber(std::string_view word) {
    float out = 0;
    const char* end = word.data() + word.size();
    auto [p, ec] = std::from_chars(word.data(), end, out);
    if (ec != std::errc() || p != end) return std::nullopt;
    return out;
}

}  // namespace tommerly::engine
