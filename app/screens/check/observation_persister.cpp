/*
 * Writes one observation to two places in turn, the outbox and the project log, and reports
 * success only if both worked. A failure of the first write does not stop the second.
 */
#include "app/screens/check/observation_persister.h"

#include <stdexcept>

#include "app/storage/local_store.h"
#include "core/common/guid.h"
#include "core/storage/ndjson.h"
#include "engine/platform/platform.h"

namespace tommerly::app {

bool ObservationPersister::Keep(engine::Platform& platform, core::Outbox& outbox,
                                const std::optional<std::string>& projectId, const core::Observation& o,
                                const core::RandomBytes& random) {
    bool queued = false;
    try {
        // The id comes first, so a failing random source throws before the outbox is touched.
        const std::string id = core::Guid::New(random).Text();
        outbox.Enqueue(id, Kind, core::Ndjson::Line(o), projectId, o.ModelVersion);
        queued = LocalStore::SaveOutbox(platform, &outbox);
    } catch (const std::exception& e) {
        // Without an id the entry cannot be queued; the project log below still keeps the verdict.
        platform.Log.Error(std::string("[Tommerly] kunne ikke legge observasjonen i utboksen: ") + e.what());
    }
    // Called on its own rather than inside the final &&, which would skip the log when queuing
    // failed.
    const bool logged = LocalStore::Append(platform, projectId, &o);
    return queued && logged;
}

}  // namespace tommerly::app
