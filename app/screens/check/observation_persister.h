#pragma once

#include <optional>
#include <string>

#include "core/checking/observation.h"
#include "core/common/secure_random.h"
#include "core/storage/outbox.h"

namespace tommerly::engine {
class Platform;
}

namespace tommerly::app {

// Keeps one recorded observation: queued in the outbox under a fresh id (kind "observation", the
// observation line as payload), the outbox file rewritten, then the line appended to the project's log file
// (skipped without a project). The outbox file goes first so that a verdict the log holds is always also
// one the sender knows of. Failures are error lines in the log; the observation stays in memory.
class ObservationPersister {
  public:
    static constexpr const char* Kind = "observation";

    // True when both writes reached the disk (the log write counts as done without a project).
    static bool Keep(engine::Platform& platform, core::Outbox& outbox,
                     const std::optional<std::string>& projectId, const core::Observation& o,
                     const core::RandomBytes& random = core::SecureRandomBytes);
};

}  // namespace tommerly::app
