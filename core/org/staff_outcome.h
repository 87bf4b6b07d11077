/*
 * Carries how a staffing attempt ended; a result left at its defaults reads as not permitted.
 */
#pragma once

#include <cstdint>
#include <string>

namespace tommerly::core {

enum class StaffOutcome : int32_t { Ok = 0, NotPermitted = 1, OtherFirm = 2, AlreadyOn = 3 };

struct StaffResult {
    StaffOutcome Outcome = StaffOutcome::NotPermitted;
    std::string TextNo;
};

}  // namespace tommerly::core
