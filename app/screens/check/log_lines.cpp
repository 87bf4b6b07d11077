/*
 * Turns log messages into short marked entries, holds the newest ones in a queue and keeps their
 * joined text ready for reading. Add calls Entry, drops the oldest entries over the limit and then
 * rebuilds the text, so Text and Count agree after each call.
 */
#include "app/screens/check/log_lines.h"

#include "core/common/unicode.h"

namespace tommerly::app {

namespace {

constexpr std::string_view Tag = "[Tommerly] ";

// The first `units` UTF-16 code units of `s`, never splitting a character.
std::string CutUtf16(const std::string& s, size_t units) {
    size_t used = 0, i = 0;
    while (i < s.size()) {
        size_t next = i;
        const char32_t c = core::Unicode::Next(s, next);
        const size_t width = c > 0xFFFF ? 2 : 1;
        // A character above 0xFFFF takes two units; with 299 of 300 used it is left out whole
        // rather than halved.
        if (used + width > units) break;
        used += width;
        i = next;
    }
    return s.substr(0, i);
}

}  // namespace

std::string LogLines::Entry(std::string_view message, std::string_view stack, engine::LogLevel level) {
    std::string text;
    size_t at = 0;
    // Copies the stretches between tags, so a tag is removed wherever it stands, not just at the
    // start.
    for (size_t found; (found = message.find(Tag, at)) != std::string_view::npos; at = found + Tag.size())
        text.append(message.substr(at, found - at));
    text.append(message.substr(at));
    const bool error = level == engine::LogLevel::Error || level == engine::LogLevel::Exception;
    std::string entry = error ? "!! " : level == engine::LogLevel::Warning ? " ? " : "   ";
    entry += text;
    if (level == engine::LogLevel::Exception && !stack.empty()) {
        const size_t end = stack.find_first_of("\r\n");
        entry += "\n      ";
        entry += stack.substr(0, end);
    }
    // The limit covers the marker and the stack line too, so a long message can push the stack
    // line out.
    return CutUtf16(entry, MaxUnits);
}

bool LogLines::Add(std::string_view message, std::string_view stack, engine::LogLevel level) {
    _lines.push_back(Entry(message, stack, level));
    while (_lines.size() > MaxLines)
        _lines.pop_front();
    _text.clear();
    for (size_t i = 0; i < _lines.size(); ++i) {
        if (i > 0) _text += '\n';
        _text += _lines[i];
    }
    return level == engine::LogLevel::Error || level == engine::LogLevel::Exception;
}

}  // namespace tommerly::app
