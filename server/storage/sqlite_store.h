#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "server/storage/store.h"
#include "server/storage/write_queue.h"

struct sqlite3;

namespace tommerly::server {

// One SQLite file, in write-ahead mode, every commit flushed to the disk before it is acknowledged. One
// connection writes, for every thread in turn: SQLite writes one transaction at a time anyway. Batches that
// arrive while one is written are written together after it, in one transaction with a savepoint for each
// batch, so that one flush stands for all of them and each is still stored whole or not at all. Reads (the
// pull, the device lookup of every request) have a connection of their own, which write-ahead mode lets
// read what is committed while the writer waits for the disk.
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
    bool RemoveDevice(const std::string& selector) override;

  private:
    class Statements;
    struct Connection {
        ~Connection();
        std::mutex Lock;
        sqlite3* Db = nullptr;
        std::unique_ptr<Statements> St;
    };
    static std::unique_ptr<Connection> Open(const std::string& path);
    void WriteGroup(const std::vector<WriteQueue::Batch*>& group);
    // The rows of one batch inside the open transaction.
    std::vector<InsertAnswer> InsertRows(const std::vector<ObservationRow>& rows);
    Connection& Reader() { return _reader ? *_reader : *_writer; }

    std::unique_ptr<Connection> _writer;
    std::unique_ptr<Connection>
        _reader;  // absent for a database in memory, which only its own connection sees
    WriteQueue _writes;
};

}  // namespace tommerly::server
