#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "engine/platform/log.h"

namespace tommerly::app {

// The last lines of the engine's log as the check screen's log panel shows them: without the app's tag,
// marked by level ("!! " errors, " ? " warnings, three spaces otherwise), an exception followed by the first
// line of its stack, each cut to 300 characters (UTF-16 units, never inside a character), at most 26.
class LogLines {
  public:
    static constexpr size_t MaxLines = 26;
    static constexpr size_t MaxUnits = 300;

    // Adds one message; true when it is of a kind that opens the panel (an error or an exception).
    bool Add(std::string_view message, std::string_view stack, engine::LogLevel level);
    // The lines joined by line feeds.
    const std::string& Text() const { return _text; }
    size_t Count() const { return _lines.size(); }

    // The entry one message becomes.
    static std::string Entry(std::string_view message, std::string_view stack, engine::LogLevel level);

  private:
    std::deque<std::string> _lines;
    std::string _text;
};

}  // namespace tommerly::app
