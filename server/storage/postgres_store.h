#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/storage/store.h"
#include "server/storage/write_queue.h"

namespace tommerly::server {

// A PostgreSQL database that several service processes may share. Each thread borrows one of a few
// connections, each with its statements prepared. Writes to one project take a transaction-scoped lock
// on that project first, so rows are numbered in the order they commit and a pull never skips a row that
// commits late; two processes storing the same entry id at once store it once (the id is unique, and the
// second insert does nothing). Batches of one project that arrive while one is written wait, and are then
// written together in one transaction with a savepoint for each batch: one lock and one commit for all of
// them, each still stored whole or not at all.
class PostgresStore : public Store {
  public:
    // `conninfo` is a libpq connection string or a postgresql:// address. Makes the schema when it is
    // missing. Throws StoreError.
    PostgresStore(std::string conninfo, int connections);
    ~PostgresStore() override;

    const char* Engine() const override { return "postgresql"; }
    std::vector<InsertAnswer> Insert(const std::vector<ObservationRow>& rows) override;
    std::vector<StoredObservation> After(const std::string& projectId, int64_t afterSeq,
                                         const std::string& exceptDevice, int limit) override;
    int64_t Count(const std::string& projectId) override;
    void AddDevice(const DeviceRecord& device) override;
    std::optional<DeviceRecord> FindDevice(const std::string& selector) override;

  private:
    struct Connection;
    class Lease;
    // Runs `work` on a borrowed connection and turns the database's errors into StoreError.
    template <class Work>
    static auto Guarded(Lease& lease, Work&& work);
    std::unique_ptr<Connection> Connect();
    void WriteGroup(const std::vector<WriteQueue::Batch*>& group);

    std::string _conninfo;
    std::mutex _lock;
    std::condition_variable _returned;
    std::vector<std::unique_ptr<Connection>> _idle;
    int _open = 0;
    int _max;
    WriteQueue _writes;
};

}  // namespace tommerly::server
