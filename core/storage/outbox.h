#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/common/date_time_offset.h"
#include "core/storage/outbox_entry.h"

namespace tommerly::core {

// The writes the device has made that no server has acknowledged yet, in the order they were queued. A
// sender takes `Next`, reports `MarkSent` / `MarkFailed`, waits `BackoffSeconds` after a failure and calls
// `Purge`. Not thread-safe: the app's main thread owns it.
class Outbox {
  public:
    using Clock = std::function<DateTimeOffset()>;

    // The core reads no clock, so the caller supplies one: the app passes the device's UTC time, which gives
    // its entries the offset +00:00. Throws std::invalid_argument when `now` is empty.
    explicit Outbox(Clock now);

    const std::vector<OutboxEntry>& Entries() const { return _entries; }
    // Entries not yet sent: pending and failed ones.
    int PendingCount() const;
    std::string StatusLineNo() const;

    // Queues a write under its device-made id and returns the entry in the outbox. Queueing an id that is
    // already there changes nothing and returns the entry queued first. Throws std::invalid_argument when
    // `id` is empty or white space. The reference stays valid until the outbox next changes.
    const OutboxEntry& Enqueue(const std::string& id, std::optional<std::string> kind,
                               std::optional<std::string> payload, std::optional<std::string> projectId,
                               std::optional<std::string> modelVersion);
    // Puts back an entry read from disk, as it was. Entries without an id, or with an id already present,
    // are ignored: the first one read wins.
    void Restore(OutboxEntry e);

    // Up to `max` unsent entries, oldest instant first (equal instants keep queue order), as copies.
    std::vector<OutboxEntry> Next(int max) const;
    void MarkSent(const std::string& id);
    void MarkFailed(const std::string& id, std::optional<std::string> error);
    // The pause before the next attempt: 4 s after one failure, doubling, capped at five minutes.
    static int BackoffSeconds(int attempts);
    // Drops the sent entries.
    void Purge();

  private:
    OutboxEntry* Find(const std::string& id);

    Clock _now;
    std::vector<OutboxEntry> _entries;
};

}  // namespace tommerly::core
