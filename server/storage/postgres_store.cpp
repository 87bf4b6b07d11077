#include "server/storage/postgres_store.h"

#include <fmt/format.h>

#include <pqxx/pqxx>
#include <utility>

#include "server/org/org_schema.h"

namespace tommerly::server {
namespace {

constexpr const char* Schema = R"sql(
CREATE TABLE IF NOT EXISTS devices (
  selector TEXT PRIMARY KEY,
  secret_hash TEXT NOT NULL,
  account_id TEXT NOT NULL,
  created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS observations (
  seq BIGSERIAL PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  project_id TEXT NOT NULL,
  account_id TEXT NOT NULL,
  device TEXT NOT NULL,
  kind TEXT NOT NULL,
  payload TEXT NOT NULL,
  model_version TEXT,
  created_at TEXT NOT NULL,
  subject TEXT NOT NULL,
  at_ticks BIGINT NOT NULL,
  received_at TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS observations_by_project ON observations (project_id, seq);
CREATE INDEX IF NOT EXISTS observations_by_subject ON observations (project_id, subject, at_ticks);
)sql";

// Any fixed number serves as the lock that lets one process at a time make the schema.
constexpr int64_t SchemaLock = 0x746f6d6d65726c79;  // "tommerly"

const char* OrNull(const std::optional<std::string>& v) {
    return v ? v->c_str() : nullptr;
}

void Prepare(pqxx::connection& c) {
    c.prepare("project_lock", "SELECT pg_advisory_xact_lock(hashtextextended($1, 0))");
    c.prepare("latest", "SELECT max(at_ticks) FROM observations WHERE project_id = $1 AND subject = $2");
    c.prepare(
        "insert",
        "INSERT INTO observations (id, project_id, account_id, device, kind, payload, model_version, "
        "created_at, subject, at_ticks, received_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) "
        "ON CONFLICT (id) DO NOTHING RETURNING seq");
    c.prepare(
        "after",
        "SELECT seq, id, project_id, account_id, kind, payload, model_version, created_at FROM observations "
        "WHERE project_id = $1 AND seq > $2 AND device <> $3 ORDER BY seq LIMIT $4");
    c.prepare("count", "SELECT count(*) FROM observations WHERE project_id = $1");
    c.prepare("add_device",
              "INSERT INTO devices (selector, secret_hash, account_id, created_at) VALUES ($1, $2, $3, $4)");
    c.prepare("find_device", "SELECT secret_hash, account_id, created_at FROM devices WHERE selector = $1");
}

}  // namespace

struct PostgresStore::Connection {
    explicit Connection(const std::string& conninfo) : C(conninfo) { Prepare(C); }
    pqxx::connection C;
};

// One borrowed connection, handed back when the lease ends; a connection that failed is dropped instead, so
// the next lease opens a fresh one (the database may have restarted).
class PostgresStore::Lease {
  public:
    explicit Lease(PostgresStore& store) : _store(store) {
        std::unique_lock guard(store._lock);
        store._returned.wait(guard, [&] { return !store._idle.empty() || store._open < store._max; });
        if (!store._idle.empty()) {
            _c = std::move(store._idle.back());
            store._idle.pop_back();
            return;
        }
        ++store._open;
        guard.unlock();
        try {
            _c = store.Connect();
        } catch (...) {
            guard.lock();
            --store._open;
            store._returned.notify_one();
            throw;
        }
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() {
        std::lock_guard guard(_store._lock);
        if (_c && !_broken)
            _store._idle.push_back(std::move(_c));
        else
            --_store._open;
        _store._returned.notify_one();
    }

    pqxx::connection& operator*() { return _c->C; }
    void Broken() { _broken = true; }

  private:
    PostgresStore& _store;
    std::unique_ptr<Connection> _c;
    bool _broken = false;
};

template <class Work>
auto PostgresStore::Guarded(Lease& lease, Work&& work) {
    try {
        return work(*lease);
    } catch (const pqxx::broken_connection& e) {
        lease.Broken();
        throw StoreError(fmt::format("postgresql: connection lost: {}", e.what()));
    } catch (const pqxx::in_doubt_error& e) {
        lease.Broken();
        throw StoreError(fmt::format("postgresql: commit in doubt: {}", e.what()));
    } catch (const pqxx::failure& e) {
        throw StoreError(fmt::format("postgresql: {}", e.what()));
    }
}

PostgresStore::PostgresStore(std::string conninfo, int connections)
    : _conninfo(std::move(conninfo)), _max(connections < 1 ? 1 : connections) {
    try {
        pqxx::connection c(_conninfo);
        pqxx::work w(c);
        w.exec_params("SELECT pg_advisory_xact_lock($1)", SchemaLock);
        w.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        const pqxx::row v = w.exec1("SELECT coalesce(max(version), 0) FROM schema_version");
        const int version = v[0].as<int>();
        if (version > SchemaVersion)
            throw StoreError(
                fmt::format("postgresql: the database has schema version {}, newer than this "
                            "program's {}",
                            version, SchemaVersion));
        w.exec(Schema);
        // Version 1 had no organisation; its observations and devices stay as they are.
        w.exec(OrgSchema::Postgres());
        if (version == 0)
            w.exec_params("INSERT INTO schema_version VALUES ($1)", SchemaVersion);
        else if (version < SchemaVersion)
            w.exec_params("UPDATE schema_version SET version = $1", SchemaVersion);
        w.commit();
    } catch (const pqxx::failure& e) {
        throw StoreError(fmt::format("postgresql: {}", e.what()));
    }
}

PostgresStore::~PostgresStore() = default;

std::unique_ptr<PostgresStore::Connection> PostgresStore::Connect() {
    try {
        return std::make_unique<Connection>(_conninfo);
    } catch (const pqxx::failure& e) {
        throw StoreError(fmt::format("postgresql: {}", e.what()));
    }
}

std::vector<InsertAnswer> PostgresStore::Insert(const std::vector<ObservationRow>& rows) {
    if (rows.empty()) return {};
    Lease lease(*this);
    return Guarded(lease, [&](pqxx::connection& c) {
        std::vector<InsertAnswer> answers;
        answers.reserve(rows.size());
        pqxx::work w(c);
        w.exec_prepared("project_lock", rows.front().ProjectId);
        for (const ObservationRow& r : rows) {
            InsertAnswer a;
            const pqxx::result latest = w.exec_prepared("latest", r.ProjectId, r.Subject);
            if (!latest.empty() && !latest[0][0].is_null()) a.LatestAtTicks = latest[0][0].as<int64_t>();
            const pqxx::result inserted =
                w.exec_prepared("insert", r.Id, r.ProjectId, r.AccountId, r.Device, r.Kind, r.Payload,
                                OrNull(r.ModelVersion), r.CreatedAt, r.Subject, r.AtTicks, r.ReceivedAt);
            a.Stored = !inserted.empty();
            answers.push_back(a);
        }
        w.commit();
        return answers;
    });
}

std::vector<StoredObservation> PostgresStore::After(const std::string& projectId, int64_t afterSeq,
                                                    const std::string& exceptDevice, int limit) {
    Lease lease(*this);
    return Guarded(lease, [&](pqxx::connection& c) {
        pqxx::read_transaction w(c);
        const pqxx::result r = w.exec_prepared("after", projectId, afterSeq, exceptDevice, limit);
        std::vector<StoredObservation> out;
        out.reserve(r.size());
        for (const pqxx::row& row : r) {
            StoredObservation o;
            o.Seq = row[0].as<int64_t>();
            o.Id = row[1].as<std::string>();
            o.ProjectId = row[2].as<std::string>();
            o.AccountId = row[3].as<std::string>();
            o.Kind = row[4].as<std::string>();
            o.Payload = row[5].as<std::string>();
            if (!row[6].is_null()) o.ModelVersion = row[6].as<std::string>();
            o.CreatedAt = row[7].as<std::string>();
            out.push_back(std::move(o));
        }
        return out;
    });
}

int64_t PostgresStore::Count(const std::string& projectId) {
    Lease lease(*this);
    return Guarded(lease, [&](pqxx::connection& c) {
        pqxx::read_transaction w(c);
        return w.exec_prepared1("count", projectId)[0].as<int64_t>();
    });
}

void PostgresStore::AddDevice(const DeviceRecord& device) {
    Lease lease(*this);
    Guarded(lease, [&](pqxx::connection& c) {
        pqxx::work w(c);
        w.exec_prepared("add_device", device.Selector, device.SecretHash, device.AccountId, device.CreatedAt);
        w.commit();
    });
}

std::optional<DeviceRecord> PostgresStore::FindDevice(const std::string& selector) {
    Lease lease(*this);
    return Guarded(lease, [&](pqxx::connection& c) -> std::optional<DeviceRecord> {
        pqxx::read_transaction w(c);
        const pqxx::result r = w.exec_prepared("find_device", selector);
        if (r.empty()) return std::nullopt;
        return DeviceRecord{selector, r[0][0].as<std::string>(), r[0][1].as<std::string>(),
                            r[0][2].as<std::string>()};
    });
}

}  // namespace tommerly::server
