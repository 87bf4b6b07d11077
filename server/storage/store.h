#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tommerly::server {

// One accepted outbox entry as the service keeps it.
struct ObservationRow {
    std::string Id;  // the device-made entry id; unique across the service
    std::string ProjectId;
    std::string AccountId;  // who sent it, from the device token
    std::string Device;     // the sending device's token selector
    std::string Kind;
    std::string Payload;  // the observation line
    std::optional<std::string> ModelVersion;
    std::string CreatedAt;   // when the device queued it, round-trip text
    std::string Subject;     // what it judges: "e:" + element id, or "s:" + the scope key
    int64_t AtTicks = 0;     // the observation's instant, UTC ticks
    std::string ReceivedAt;  // the service's clock, round-trip text
};

struct InsertAnswer {
    bool Stored = false;  // false: an entry with this id was already stored, and it was left as it was
    // The latest instant among the observations of the same subject stored before this one.
    std::optional<int64_t> LatestAtTicks;
};

struct StoredObservation {
    int64_t Seq = 0;  // the row's number, the order of the pull and its cursor
    std::string Id;
    std::string ProjectId;
    std::string AccountId;
    std::string Kind;
    std::string Payload;
    std::optional<std::string> ModelVersion;
    std::string CreatedAt;
};

struct DeviceRecord {
    std::string Selector;
    std::string SecretHash;
    std::string AccountId;
    std::string CreatedAt;
};

// The database could not be reached or refused an operation; nothing of the operation took effect.
class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Where the service keeps what devices sent and which devices it knows. The schema is made (and its version
// checked) when a store is opened. Every method may be called from several threads at once; each one is
// one transaction. Failures throw StoreError.
class Store {
  public:
    // 1: observations and devices; 2: also the organisation (server/org); 3: on PostgreSQL rows numbered
    // by their writing transaction (SQLite's tables are those of 2).
    static constexpr int SchemaVersion = 3;

    virtual ~Store() = default;
    // "sqlite" or "postgresql".
    virtual const char* Engine() const = 0;

    // Stores the rows of one project, in order, in one transaction: all of them or none. A row whose id is
    // already stored (also earlier in the same call) is left out. A call's rows are numbered together, and
    // so that After never passes over a row stored later, also across several service processes on one
    // database.
    virtual std::vector<InsertAnswer> Insert(const std::vector<ObservationRow>& rows) = 0;
    // Up to `limit` observations of the project numbered after `afterSeq`, in the order of their numbers,
    // leaving out those sent by `exceptDevice`. A row is handed out only once no row numbered below it can
    // still be stored (while a write that may number one there still runs, it waits).
    virtual std::vector<StoredObservation> After(const std::string& projectId, int64_t afterSeq,
                                                 const std::string& exceptDevice, int limit) = 0;
    virtual int64_t Count(const std::string& projectId) = 0;

    virtual void AddDevice(const DeviceRecord& device) = 0;
    virtual std::optional<DeviceRecord> FindDevice(const std::string& selector) = 0;
    // Removes the device's row, so that its token is known nowhere afterwards (also by a service started
    // later); false when there was none. The observations it sent keep its selector and stay.
    virtual bool RemoveDevice(const std::string& selector) = 0;
};

}  // namespace tommerly::server
