#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/event.h"

namespace tommerly::engine {

enum class LogLevel { Info, Warning, Error, Exception };

// The platform log. Every message reaches every listener with its stack text and level, and is also printed
// to stderr unless printing is switched off (tests that read the log through a listener do so).
class Log {
  public:
    using Listener =
        std::function<void(const std::string& message, const std::string& stack, LogLevel level)>;

    void Info(std::string_view message) { Write(LogLevel::Info, message, {}); }
    void Warning(std::string_view message) { Write(LogLevel::Warning, message, {}); }
    void Error(std::string_view message) { Write(LogLevel::Error, message, {}); }
    void Exception(std::string_view message, std::string_view stack) {
        Write(LogLevel::Exception, message, stack);
    }
    void Write(LogLevel level, std::string_view message, std::string_view stack);

    [[nodiscard]] Subscription Listen(Listener l) { return _listeners.Subscribe(std::move(l)); }

    void SetPrinting(bool on) { _print = on; }
    bool Printing() const { return _print; }

  private:
    Event<const std::string&, const std::string&, LogLevel> _listeners;
    bool _print = true;
};

// "std::invalid_argument" for an exception of that type: the readable name of an exception's dynamic type.
std::string ExceptionTypeName(const std::exception& e);

}  // namespace tommerly::engine
