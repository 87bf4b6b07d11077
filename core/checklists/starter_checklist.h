#pragma once

#include "core/checklists/checklist.h"

namespace tommerly::core {

// The one checklist the app ships with: sole plate, framing, and windows and doors.
class StarterChecklist {
  public:
    // A fresh checklist on every call.
    static Checklist Build();
};

}  // namespace tommerly::core
