#pragma once

#include <string>

namespace tommerly::app {

// What the last try of a button's action came to, shown under the button.
struct ActionNote {
    std::string TextNo;
    bool Ok = false;
};

}  // namespace tommerly::app
