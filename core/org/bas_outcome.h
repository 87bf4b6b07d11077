/*
 * Pairs the outcome of appointing a foreman with its Norwegian text, refused by default.
 */
#pragma once

#include <cstdint>
#include <string>

namespace tommerly::core {

enum class BasOutcome : int32_t { Ok = 0, NotPermitted = 1, NotAMember = 2, NotAnArbeider = 3 };

struct BasResult {
    BasOutcome Outcome = BasOutcome::NotPermitted;
    std::string TextNo;
};

}  // namespace tommerly::core
