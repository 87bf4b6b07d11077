#pragma once

#include <charconv>
#include <optional>
#include <string_view>

#if defined(__EMSCRIPTEN__)
#include "core/common/from_chars_double.h"
#endif

namespace tommerly::engine {

// A number as a script writes it ("2", "-0.62", "1e3"), or nothing when the word is not one.
inline std::optional<float> ScriptNumber(std::string_view word) {
    const char* end = word.data() + word.size();
#if defined(__EMSCRIPTEN__)
    // No floating-point from_chars in the web build's standard library.
    double out = 0;
    auto [p, ec] = core::FromCharsDouble(word.data(), end, out);
    if (ec != std::errc() || p != end) return std::nullopt;
    return static_cast<float>(out);
#else
    float out = 0;
    auto [p, ec] = std::from_chars(word.data(), end, out);
    if (ec != std::errc() || p != end) return std::nullopt;
    return out;
#endif
}

}  // namespace tommerly::engine
