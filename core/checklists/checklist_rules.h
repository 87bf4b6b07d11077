#pragma once

#include <optional>
#include <string>

#include "core/checking/delta.h"
#include "core/checklists/checklist_answer.h"
#include "core/checklists/checklist_item.h"

namespace tommerly::core {

// When the app may judge a checklist point by itself, how a grading is worded, and when a point may close.
class ChecklistRules {
  public:
    // The smallest tolerance the AR model alone is trusted to confirm.
    static constexpr double ArFloorMm = 30;
    static constexpr const char* MidBuildWording = "Mulig avvik — kontrollmåling anbefalt.";

    // Only AR points, and only where the tolerance row (if any) lets the app decide.
    static bool MayAutoFlag(const ChecklistItem* item);
    // Never for a tolerance tighter than the AR floor; no built-in row is that wide.
    static bool MayAutoPass(const ChecklistItem* item);
    static bool WorthFlagging(double deviationMm);
    // During the build a deviation is only a possible one; at handover it is stated as one.
    static std::string Wording(const Delta& d, bool atHandover);
    static bool CanClose(const ChecklistItem* item, const ChecklistAnswer* a);
    // Why the point cannot close yet; absent when nothing blocks.
    static std::optional<std::string> BlockedReason(const ChecklistItem* item, const ChecklistAnswer* a);
};

}  // namespace tommerly::core
