#pragma once

#include <exception>
#include <string>

namespace tommerly::app {

// The message of a caught exception for a log line or a note: its what(), or "unknown error" for anything
// that is not a std::exception. File operations report failures this way instead of throwing to callers.
std::string ExceptionText(std::exception_ptr e);

}  // namespace tommerly::app
