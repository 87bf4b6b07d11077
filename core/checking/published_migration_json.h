#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/checking/published_migration.h"

namespace tommerly::core {

// A published migration table as the service sends it and the device keeps it:
//   {"version":"2","from":"1","rows":[{"elementId":7,"elementName":"…","was":"Godkjent","carry":"Avventer",
//     "movedMm":12.0,"resized":false,"reasonNo":"…","decidedBy":"regel"},…]}
// "from" is null for the first published version. The rows' members are those of a draft's report.
class PublishedMigrationJson {
  public:
    static std::string Write(const PublishedMigration& m);
    // Absent for anything but such an object (an unknown verdict or outcome name included).
    static std::optional<PublishedMigration> Parse(std::string_view text);
};

}  // namespace tommerly::core
