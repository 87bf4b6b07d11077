#pragma once

#include <string_view>
#include <vector>

#include "core/checklists/checklist_answer.h"
#include "core/checklists/checklist_phase.h"

namespace tommerly::core {

struct ChecklistProgress {
    int Total = 0;
    int Closable = 0;
    int Blocked = 0;  // answered, but not closable yet

    bool operator==(const ChecklistProgress&) const = default;
};

// A carpenter's control points for one building stage, grouped in phases. Plain data; built once.
struct Checklist {
    std::vector<ChecklistPhase> Phases;

    // The first point with exactly this id, in phase order, or nullptr.
    const ChecklistItem* Item(std::string_view id) const;
    // Every point, phase by phase.
    std::vector<const ChecklistItem*> AllItems() const;
    // The composed points a carpenter still has to review.
    std::vector<const ChecklistItem*> NeedingTradeReview() const;
    // Counts for the first phase with this id; all zero when there is none. Unanswered points count in
    // neither closable nor blocked.
    ChecklistProgress Progress(std::string_view phaseId, const ChecklistAnswers& answers) const;
};

}  // namespace tommerly::core
