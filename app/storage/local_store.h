#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/checking/observation.h"
#include "core/org/project.h"
#include "core/storage/ndjson.h"
#include "core/storage/outbox.h"

namespace tommerly::engine {
class Platform;
}

namespace tommerly::app {

// The NDJSON files on the device, under the platform's persistent data folder:
//   vezaraz/prosjekt/<safe project id>/log.ndjson   one project's observations, appended line by line; a line
//                                                   pulled from the sync service also carries its entry id
//                                                   ("entryId"), which other readers pass over as an extra
//                                                   key
//   vezaraz/outbox.ndjson                           the whole outbox, replaced on every save
// Nothing here throws: every failure is one error line in the platform log and the caller goes on. Main
// thread only; no state is held between calls.
class LocalStore {
  public:
    static constexpr std::string_view Folder = "vezaraz";

    static std::string Root(const engine::Platform& platform);
    static std::string LogPath(const engine::Platform& platform, const std::optional<std::string>& projectId);
    static std::string OutboxPath(const engine::Platform& platform);
    // The longest folder name the file systems we run on take, in bytes.
    static constexpr size_t MaxNameBytes = 255;

    // The id as a folder name, one that no other id gets. An id made only of letters, digits, "-" and "_"
    // (judged per UTF-16 code unit, so a character beyond the first plane is not one) is its own name, as it
    // always was. Any other id is escaped: kept characters as they are, every other byte as "%" and two
    // hexadecimal digits ("Hus 15/2" → "Hus%2015%2F2", the empty id → "%"). A name longer than
    // MaxNameBytes is cut and ends in "%%" and 32 hexadecimal digits of the id's SHA-256. Absent becomes
    // "ukjent".
    static std::string Safe(const std::optional<std::string>& id);

    // The key of the entry id on a pulled line.
    static constexpr std::string_view EntryIdKey = "entryId";

    // Reads the project's stored observations into its log, in file order; broken lines are counted and
    // skipped, and so is a line whose entry id an earlier line already had (a pulled observation is one
    // observation however often it was written). A project without a file gives (0, 0) silently.
    static core::Ndjson::LoadCount LoadLog(engine::Platform& platform, core::Project* project);
    // Adds one observation line to the project's log file, on the disk before this returns. False only when
    // the line could not be written (after its error line); nothing to write is not a failure.
    static bool Append(engine::Platform& platform, const std::optional<std::string>& projectId,
                       const core::Observation* o);
    // The same for an observation pulled from the sync service: the line carries the entry's id, so that the
    // line and the knowledge that the entry is in the log reach the disk in one write. `entryId` is made of
    // letters and digits only.
    static bool AppendPulled(engine::Platform& platform, const std::string& projectId,
                             const core::Observation& o, std::string_view entryId);
    // The entry ids of the pulled lines in the project's log file, in file order (a line written twice gives
    // its id twice); an unreadable file gives none, after its error line.
    static std::vector<std::string> PulledIds(engine::Platform& platform, const std::string& projectId);
    // Restores every readable entry of the outbox file; unreadable lines are skipped silently.
    static void LoadOutbox(engine::Platform& platform, core::Outbox* box);
    // Replaces the outbox file by the outbox's entries, in list order; the old file stays whole until the new
    // one is complete. False only when the file could not be written (after its error line).
    static bool SaveOutbox(engine::Platform& platform, const core::Outbox* box);
};

}  // namespace tommerly::app
