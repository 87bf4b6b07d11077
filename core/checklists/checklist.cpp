/*
 * Looks up, lists and counts checklist points by walking the phases in order. The item pointers
 * handed out point into Phases, so they hold only while the checklist lives and its phases and
 * items are not altered.
 */
#include "core/checklists/checklist.h"

#include "core/checklists/checklist_rules.h"

namespace tommerly::core {

const ChecklistItem* Checklist::Item(std::string_view id) const {
    for (const auto& phase : Phases)
        for (const auto& item : phase.Items)
            if (item.Id == id) return &item;
    return nullptr;
}

std::vector<const ChecklistItem*> Checklist::AllItems() const {
    std::vector<const ChecklistItem*> all;
    for (const auto& phase : Phases)
        for (const auto& item : phase.Items)
            all.push_back(&item);
    return all;
}

// Filters AllItems, so it keeps the same order.
std::vector<const ChecklistItem*> Checklist::NeedingTradeReview() const {
    std::vector<const ChecklistItem*> composed;
    for (const ChecklistItem* item : AllItems())
        if (item->Source == Source::Komponert) composed.push_back(item);
    return composed;
}

ChecklistProgress Checklist::Progress(std::string_view phaseId, const ChecklistAnswers& answers) const {
    ChecklistProgress p;
    for (const auto& phase : Phases) {
        if (phase.Id != phaseId) continue;
        p.Total = static_cast<int>(phase.Items.size());
        for (const auto& item : phase.Items) {
            const auto it = answers.find(item.Id);
            const ChecklistAnswer* a = it == answers.end() ? nullptr : &it->second;
            // A point with no stored answer is passed as null. With four points, two closable, one
            // answered but not closable and one unanswered, the result is Total 4, Closable 2,
            // Blocked 1.
            if (ChecklistRules::CanClose(&item, a)) {
                ++p.Closable;
            } else if (a && a->Answer != Answer::Ubesvart) {
                ++p.Blocked;
            }
        }
        // Stops at the first match, so a repeated phase id cannot add to the counts.
        break;
    }
    return p;
}

}  // namespace tommerly::core
