#pragma once

#include <string>
#include <string_view>

namespace tommerly::app {

// The SHA-256 of `bytes` as 64 lower-case hexadecimal digits (nettle's, on the desktop and in the browser).
std::string Sha256Hex(std::string_view bytes);

}  // namespace tommerly::app
