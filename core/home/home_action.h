#pragma once

#include <cstdint>

namespace tommerly::core {

// What tapping a home card does.
enum class HomeAction : int32_t {
    None = 0,
    OpenProject = 1,
    OpenHouse = 2,
    NewProject = 3,
    Sales = 4,
    Prices = 5,
    Members = 6,
};

}  // namespace tommerly::core
