#pragma once

#include <string_view>

namespace tommerly::server {

// Whether `id` is in the form the app makes entry ids: a random GUID as 32 lowercase hexadecimal digits.
bool IsEntryId(std::string_view id);

}  // namespace tommerly::server
