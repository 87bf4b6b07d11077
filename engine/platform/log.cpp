/*
 * Prints a message to stderr, followed by its stack text if there is any, and then raises it to
 * the listeners, which are reached even with printing off. ExceptionTypeName stands apart and
 * keeps no state.
 */
#include "engine/platform/log.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

namespace tommerly::engine {

void Log::Write(LogLevel level, std::string_view message, std::string_view stack) {
    // A string_view need not end in a zero, which "%s" requires, and the listeners take strings.
    const std::string msg(message);
    const std::string st(stack);
    if (_print) {
        const char* tag = level == LogLevel::Info ? "" : level == LogLevel::Warning ? "warning: " : "error: ";
        std::fprintf(stderr, "%s%s\n", tag, msg.c_str());
        if (!st.empty()) std::fprintf(stderr, "%s\n", st.c_str());
    }
    _listeners.Raise(msg, st, level);
}

std::string ExceptionTypeName(const std::exception& e) {
    const char* mangled = typeid(e).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    // When demangling fails, the raw type name is returned instead.
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

}  // namespace tommerly::engine
