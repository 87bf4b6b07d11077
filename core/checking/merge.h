#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/checking/merge_outcome.h"
#include "core/common/date_time_offset.h"
#include "core/storage/outbox_entry.h"

namespace tommerly::core {

// How an incoming queued write fares against newer local edits and the current model version.
class Merge {
  public:
    // A missing entry is Accepted. A local edit strictly later than the entry supersedes it; otherwise an
    // entry made against another model version than a stated current one needs migration.
    static MergeOutcome Classify(const OutboxEntry* entry, std::string_view currentVersion,
                                 const std::optional<DateTimeOffset>& newerLocalEdit);
    static std::string ExplainNo(MergeOutcome outcome);
};

}  // namespace tommerly::core
