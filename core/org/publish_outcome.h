#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/checking/migration_row.h"

namespace tommerly::core {

enum class PublishOutcome : int32_t {
    Ok = 0,
    NoDraft = 1,
    NotPermitted = 2,
    DatumSuspect = 3,
    NotReviewed = 4
};

struct PublishResult {
    PublishOutcome Outcome = PublishOutcome::NotPermitted;
    std::string TextNo;
    // The migration plan, once it has been made.
    std::optional<std::vector<MigrationRow>> Rows;
};

}  // namespace tommerly::core
