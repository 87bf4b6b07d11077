#pragma once

#include <string>
#include <vector>

#include "core/checklists/checklist_item.h"

namespace tommerly::core {

struct ChecklistPhase {
    std::string Id;
    std::string TitleNo;
    std::vector<ChecklistItem> Items;  // in order
};

}  // namespace tommerly::core
