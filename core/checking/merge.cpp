/*
 * Sorts one queued write into a MergeOutcome and words that outcome in Norwegian, keeping no state
 * between calls.
 */
#include "core/checking/merge.h"

namespace tommerly::core {

MergeOutcome Merge::Classify(const OutboxEntry* entry, std::string_view currentVersion,
                             const std::optional<DateTimeOffset>& newerLocalEdit) {
    if (!entry) return MergeOutcome::Accepted;
    // Tested before the version, so a superseded entry from an older model never reports
    // NeedsMigration. Equal times do not supersede.
    if (newerLocalEdit && *newerLocalEdit > entry->CreatedAt) return MergeOutcome::Superseded;
    // An entry without a model version also needs migration; an empty current version skips this
    // test.
    if (!currentVersion.empty() && (!entry->ModelVersion || *entry->ModelVersion != currentVersion))
        return MergeOutcome::NeedsMigration;
    return MergeOutcome::Accepted;
}

std::string Merge::ExplainNo(MergeOutcome outcome) {
    switch (outcome) {
        case MergeOutcome::NeedsMigration:
            return "Lagret mot en eldre modellversjon — tas med i migreringsrapporten.";
        case MergeOutcome::Superseded:
            return "Lagret, men en nyere registrering gjelder.";
        default:
            return "Lagret.";
    }
}

}  // namespace tommerly::core
