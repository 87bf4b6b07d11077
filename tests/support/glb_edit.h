#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace tommerly::testing {

// A glTF binary with its JSON chunk changed by `edit` and its binary chunk as it was.
std::string WithGlbJson(const std::string& glb, const std::function<void(nlohmann::json&)>& edit);

}  // namespace tommerly::testing
