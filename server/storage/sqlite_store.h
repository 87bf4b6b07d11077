#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "server/storage/store.h"

struct sqlite3;

namespace tommerly::server {

// One SQLite file, in write-ahead mode, every commit flushed to the disk before it is acknowledged. One
// connection serves every thread in turn: SQLite writes one transaction at a time anyway, and a batch is
// one transaction.
class SqliteStore : public Store {
  public:
    // Opens or creates the file and its schema. Throws StoreError.
    explicit SqliteStore(const std::string& path);
    ~SqliteStore() override;

    const char* Engine() const override { return "sqlite"; }
    std::vector<InsertAnswer> Insert(const std::vector<ObservationRow>& rows) override;
    std::vector<StoredObservation> After(const std::string& projectId, int64_t afterSeq,
                                         const std::string& exceptDevice, int limit) override;
    int64_t Count(const std::string& projectId) override;
    void AddDevice(const DeviceRecord& device) override;
    std::optional<DeviceRecord> FindDevice(const std::string& selector) override;

  private:
    class Statements;

    std::mutex _lock;
    sqlite3* _db = nullptr;
    std::unique_ptr<Statements> _st;
};

}  // namespace tommerly::server
