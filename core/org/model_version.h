#pragma once

#include <optional>
#include <string>

#include "core/common/date_time_offset.h"

namespace tommerly::core {

// One imported version of a project's building model.
struct ModelVersion {
    std::string Version;         // unique within its project
    DateTimeOffset PublishedAt;  // import time while a draft, publication time after
    std::string PublishedBy;     // the importer while a draft, the publisher's account id after
    bool IsDraft = true;
    std::optional<std::string> NoteNo;
};

}  // namespace tommerly::core
