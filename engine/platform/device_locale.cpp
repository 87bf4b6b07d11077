#include "engine/platform/device_locale.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <unicode/uloc.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>
#endif

#include <cstdlib>
#include <cstring>
#include <memory>

namespace tommerly::engine {

namespace {

// "nb_NO" of "nb_NO.UTF-8@euro": the codeset and the modifier say nothing about numbers.
std::string_view WithoutCodeset(std::string_view locale) {
    // find gives npos, the largest size_t, for a missing mark, so the smaller position is the
    // first mark present, and a name with neither is kept whole.
    return locale.substr(0, std::min(locale.find('.'), locale.find('@')));
}

bool IsPlainC(std::string_view locale) {
    const std::string_view name = WithoutCodeset(locale);
    return name == "C" || name == "POSIX";
}

#if defined(__EMSCRIPTEN__)
// The browser's own number data (Intl), so no ICU data ships with the page: the canonical tag, the decimal
// mark and the minus sign of `name`, one a line; empty when the browser has no numbers for the language.
// The caller frees the text.
// clang-format off
EM_JS(char*, BrowserNumberConventions, (const char* name), {
    try {
        const tag = UTF8ToString(name).split("_").join("-");
        const supported = Intl.NumberFormat.supportedLocalesOf([tag]);
        if (supported.length === 0) return 0;
        const format = new Intl.NumberFormat(supported[0], {useGrouping : false});
        const parts = format.formatToParts(-1.5);
        const decimal = parts.find(p => p.type === "decimal");
        const minus = parts.find(p => p.type === "minusSign");
        if (!decimal || !minus) return 0;
        const text = format.resolvedOptions().locale + "\n" + decimal.value + "\n" + minus.value;
        const size = lengthBytesUTF8(text) + 1;
        const out = _malloc(size);
        stringToUTF8(text, out, size);
        return out;
    } catch (e) {
        return 0;
    }
});

EM_JS(char*, BrowserLanguage, (), {
    const language = (typeof navigator !== "undefined" && navigator.language) || "";
    const size = lengthBytesUTF8(language) + 1;
    const out = _malloc(size);
    stringToUTF8(language, out, size);
    return out;
});

// clang-format on

std::string TakeText(char* text) {
    if (!text) return {};
    std::string out(text);
    std::free(text);
    return out;
}
#else
std::string Utf8(const UChar* text, int32_t length) {
    char out[64];
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out, sizeof out, &written, text, length, &status);
    return U_SUCCESS(status) ? std::string(out, size_t(written)) : std::string();
}

std::string Symbol(const UNumberFormat* format, UNumberFormatSymbol which) {
    UChar buffer[16];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = unum_getSymbol(format, which, buffer, 16, &status);
    return U_SUCCESS(status) ? Utf8(buffer, n) : std::string();
}

std::string Language(const char* icuLocale) {
    char language[16] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_getLanguage(icuLocale, language, sizeof language, &status);
    return U_SUCCESS(status) ? language : "";
}

// Whether the platform's locale data has number formats for this language (in any country).
bool KnownLanguage(const std::string& language) {
    if (language.empty()) return false;
    const int32_t n = unum_countAvailable();
    for (int32_t i = 0; i < n; ++i)
        if (Language(unum_getAvailable(i)) == language) return true;
    return false;
}
#endif

}  // namespace

std::string DeviceLocale::FromEnvironment(std::string_view fallback,
                                          const std::function<const char*(const char*)>& read) {
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = read ? read(name) : std::getenv(name);
        if (!value || !*value) continue;
        // The first one set decides, as it does for the C library: a C locale there is not passed over.
        return IsPlainC(value) ? std::string(fallback) : std::string(value);
    }
    return std::string(fallback);
}

#if defined(__EMSCRIPTEN__)
std::string DeviceLocale::FromBrowser(std::string_view fallback) {
    const std::string language = TakeText(BrowserLanguage());
    return language.empty() ? std::string(fallback) : language;
}

std::optional<NumberConventions> DeviceLocale::Conventions(std::string_view locale) {
    const std::string name(WithoutCodeset(locale));
    if (name.empty() || IsPlainC(name)) return std::nullopt;
    const std::string text = TakeText(BrowserNumberConventions(name.c_str()));
    const size_t first = text.find('\n');
    const size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
    if (second == std::string::npos) return std::nullopt;
    NumberConventions c;
    c.Locale = text.substr(0, first);
    c.DecimalMark = text.substr(first + 1, second - first - 1);
    c.NegativeSign = text.substr(second + 1);
    if (c.DecimalMark.empty() || c.NegativeSign.empty()) return std::nullopt;
    return c;
}
#else
std::optional<NumberConventions> DeviceLocale::Conventions(std::string_view locale) {
    const std::string name(WithoutCodeset(locale));
    if (name.empty() || IsPlainC(name)) return std::nullopt;
    char icuLocale[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_canonicalize(name.c_str(), icuLocale, sizeof icuLocale, &status);
    if (U_FAILURE(status) || !KnownLanguage(Language(icuLocale))) return std::nullopt;

    status = U_ZERO_ERROR;
    std::unique_ptr<UNumberFormat, void (*)(UNumberFormat*)> format(
        unum_open(UNUM_DECIMAL, nullptr, 0, icuLocale, nullptr, &status), unum_close);
    if (U_FAILURE(status) || !format) return std::nullopt;

    NumberConventions c;
    char tag[ULOC_FULLNAME_CAPACITY] = {};
    status = U_ZERO_ERROR;
    uloc_toLanguageTag(icuLocale, tag, sizeof tag, false, &status);
    c.Locale = U_SUCCESS(status) ? tag : name;
    c.DecimalMark = Symbol(format.get(), UNUM_DECIMAL_SEPARATOR_SYMBOL);
    c.NegativeSign = Symbol(format.get(), UNUM_MINUS_SIGN_SYMBOL);
    if (c.DecimalMark.empty() || c.NegativeSign.empty()) return std::nullopt;
    return c;
}
#endif

}  // namespace tommerly::engine
