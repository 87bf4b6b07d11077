#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/strings/format_arg.h"

namespace tommerly::core {

// The table of user-facing texts by key and language, with Norwegian Bokmål built in and used wherever
// another language lacks a text. Lookups never fail. Static state for the main thread; no locks.
class Strings {
  public:
    static constexpr const char* Fallback = "nb";

    // The language in use; "nb" at start.
    static const std::string& Current();
    // Absent, empty or white space means "nb"; other codes are lower-cased and need not be in the table.
    static void Use(std::optional<std::string_view> lang);

    // The text in the current language, else the "nb" text, else the key itself; empty for an empty key.
    static std::string Get(std::string_view key);
    // `Get(key)` with its placeholders filled; the unformatted text when the arguments do not fit it.
    static std::string Get(std::string_view key, std::initializer_list<FormatArg> args);

    // Adds or replaces texts of a language (code lower-cased). Ignored for a blank code.
    static void Load(std::optional<std::string_view> lang,
                     const std::vector<std::pair<std::string, std::string>>& entries);
    // "nb" first, then in the order first loaded.
    static std::vector<std::string> Languages();
    // The keys of "nb", in table order.
    static std::vector<std::string> Keys();
    // The "nb" keys the language lacks, in "nb" order; all of them for a language without a table.
    static std::vector<std::string> Missing(std::optional<std::string_view> lang);

    // Back to the built-in table and "nb", as at start.
    static void Reset();
};

}  // namespace tommerly::core
