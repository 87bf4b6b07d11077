#pragma once

#include <cstdint>

namespace tommerly::core {

enum class Role : int32_t {
    Business = 0,       // the firm's own main account
    Prosjektleder = 1,  // project leader employed by the firm
    Arbeider = 2,       // worker employed by the firm
    Privat = 3,         // private customer
    Gjest = 4,          // time-limited guest admitted by an invite code
};

}  // namespace tommerly::core
