#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace tommerly::core {

// One argument of a composite format, already turned into text: numbers the way the device writes them.
class FormatArg {
  public:
    FormatArg(std::string text) : _text(std::move(text)) {}   // NOLINT(google-explicit-constructor)
    FormatArg(std::string_view text) : _text(text) {}         // NOLINT(google-explicit-constructor)
    FormatArg(const char* text) : _text(text ? text : "") {}  // NOLINT(google-explicit-constructor)
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) FormatArg(T v)
        : _text(Integer(static_cast<long long>(v))) {}  // NOLINT(google-explicit-constructor)
    FormatArg(double v);                                // NOLINT(google-explicit-constructor)

    const std::string& Text() const { return _text; }

  private:
    static std::string Integer(long long v);

    std::string _text;
};

}  // namespace tommerly::core
