#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tommerly::engine {

// How the device's language setting writes numbers.
struct NumberConventions {
    std::string Locale;        // as a language tag: "nb-NO", "en-US"
    std::string DecimalMark;   // "," in nb-NO
    std::string NegativeSign;  // U+2212 in nb-NO
};

// The device's locale. A phone hands it over from its settings; the desktop build takes it from the
// environment, as the C library does for numbers, and falls back to the app's own language where the
// environment names none.
class DeviceLocale {
  public:
    // The locale named by LC_ALL, else LC_NUMERIC, else LANG (an empty value counts as unset); `fallback`
    // when none is set or the one set is the plain C or POSIX locale (a machine nobody chose a language
    // for). `read` looks a variable up (the process environment by default).
    static std::string FromEnvironment(std::string_view fallback,
                                       const std::function<const char*(const char*)>& read = {});

#if defined(__EMSCRIPTEN__)
    // The browser's language (navigator.language), `fallback` when it names none.
    static std::string FromBrowser(std::string_view fallback);
#endif

    // The number conventions of `locale` ("nb-NO", "nb_NO.UTF-8", "de_DE@euro", "en"); absent when the
    // locale's language is not one the platform has conventions for.
    static std::optional<NumberConventions> Conventions(std::string_view locale);
};

}  // namespace tommerly::engine
