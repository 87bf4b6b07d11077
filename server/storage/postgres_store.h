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
// connections, each with its statements prepared. A write locks the subjects its rows judge, to its
// commit, and numbers its rows under its transaction's id, taken after the locks: so the latest instant a
// row is told is that of the rows of its subject numbered before it, and a pull, which hands out only rows
// of transactions older than the oldest one still running, never skips a row that commits late. Batches
// of one project are written by several transactions at once; those that arrive while all of them are busy
// wait and then go together into one transaction (one commit for all of them, each batch still stored
// whole or not at all). Two processes storing the same entry id at once store it once (the id is unique,
// and the second insert does nothing).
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
    bool RemoveDevice(const std::string& selector) override;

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
    int64_t _base = 0;  // the numbers of the rows kept from before version 3 are at most this
    WriteQueue _writes;
};

}  // namespace tommerly::server
