#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/checking/migration_row.h"

namespace tommerly::core {

// The migration table a version's publication decided, as the service keeps it: the rows are what the
// verdicts current then became on this version.
struct PublishedMigration {
    std::string Version;
    std::optional<std::string> From;  // the version published before it; absent for the first
    std::vector<MigrationRow> Rows;
};

}  // namespace tommerly::core
