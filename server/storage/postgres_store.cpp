#include "server/storage/postgres_store.h"

#include <fmt/format.h>

#include <map>
#include <pqxx/pqxx>
#include <set>
#include <utility>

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

// At most this many rows go into one transaction of grouped batches (a batch larger alone).
constexpr size_t GroupRows = 4000;

// One text as an element of an array literal: quoted, with its quotes and backslashes escaped. The literal
// travels as a parameter, never as part of the statement.
void AppendElement(std::string& out, const std::string& v) {
    out += '"';
    for (char ch : v) {
        if (ch == '"' || ch == '\\') out += '\\';
        out += ch;
    }
    out += '"';
}

// The array literal of one field of every row; `Field` gives the text, or absent for NULL.
template <class Field>
std::string TextArray(const std::vector<ObservationRow>& rows, Field field) {
    std::string out = "{";
    for (const ObservationRow& r : rows) {
        if (out.size() > 1) out += ',';
        const std::optional<std::string> v = field(r);
        if (v)
            AppendElement(out, *v);
        else
            out += "NULL";
    }
    out += '}';
    return out;
}

std::string TicksArray(const std::vector<ObservationRow>& rows) {
    std::string out = "{";
    for (const ObservationRow& r : rows) {
        if (out.size() > 1) out += ',';
        out += std::to_string(r.AtTicks);
    }
    out += '}';
    return out;
}

// Stores one batch inside the open transaction `t` in two round trips: the latest instant stored so far of
// every subject the batch names, then all its rows in one insert. What each row is answered then follows in
// order, as storing them one by one would answer it: a row whose id was stored before (also earlier in the
// batch) is a duplicate, and a row stored counts as the latest of its subject for the rows after it.
std::vector<InsertAnswer> InsertBatch(pqxx::transaction_base& t, const std::vector<ObservationRow>& rows) {
    using Key = std::pair<std::string, std::string>;  // project, subject
    std::map<Key, std::optional<int64_t>> latest;
    for (const ObservationRow& r : rows)
        latest.emplace(Key{r.ProjectId, r.Subject}, std::nullopt);
    std::string projects = "{", subjects = "{";
    for (const auto& [key, _] : latest) {
        if (projects.size() > 1) {
            projects += ',';
            subjects += ',';
        }
        AppendElement(projects, key.first);
        AppendElement(subjects, key.second);
    }
    projects += '}';
    subjects += '}';
    for (const pqxx::row& row : t.exec_prepared("latest", projects, subjects))
        if (!row[2].is_null())
            latest[Key{row[0].as<std::string>(), row[1].as<std::string>()}] = row[2].as<int64_t>();

    const pqxx::result inserted = t.exec_prepared(
        "insert", TextArray(rows, [](const ObservationRow& r) { return std::optional(r.Id); }),
        TextArray(rows, [](const ObservationRow& r) { return std::optional(r.ProjectId); }),
        TextArray(rows, [](const ObservationRow& r) { return std::optional(r.AccountId); }),
        TextArray(rows, [](const ObservationRow& r) { return std::optional(r.Device); }),
        TextArray(rows, [](const ObservationRow& r) { return std::optional(r.Kind); }),
        TextArray(rows, [](const ObservationRow& r) { return std::optional(r.Payload); }),
        TextArray(rows, [](const ObservationRow& r) { return r.ModelVersion; }),
        TextArray(rows, [](const ObservationRow& r) { return std::optional(r.CreatedAt); }),
        TextArray(rows, [](const ObservationRow& r) { return std::optional(r.Subject); }), TicksArray(rows),
        TextArray(rows, [](const ObservationRow& r) { return std::optional(r.ReceivedAt); }));
    std::set<std::string> fresh;
    for (const pqxx::row& row : inserted)
        fresh.insert(row[0].as<std::string>());

    std::vector<InsertAnswer> answers;
    answers.reserve(rows.size());
    for (const ObservationRow& r : rows) {
        InsertAnswer a;
        std::optional<int64_t>& newest = latest[Key{r.ProjectId, r.Subject}];
        a.LatestAtTicks = newest;
        // Taken out once answered, so that the same id later in the batch is a duplicate.
        a.Stored = fresh.erase(r.Id) == 1;
        if (a.Stored && (!newest || r.AtTicks > *newest)) newest = r.AtTicks;
        answers.push_back(a);
    }
    return answers;
}

void Prepare(pqxx::connection& c) {
    c.prepare("project_lock", "SELECT pg_advisory_xact_lock(hashtextextended($1, 0))");
    c.prepare("latest",
              "SELECT p, s, (SELECT max(at_ticks) FROM observations WHERE project_id = p AND subject = s) "
              "FROM unnest($1::text[], $2::text[]) AS t(p, s)");
    // In the order given, so that the rows are numbered in it.
    c.prepare("insert",
              "INSERT INTO observations (id, project_id, account_id, device, kind, payload, model_version, "
              "created_at, subject, at_ticks, received_at) "
              "SELECT id, project_id, account_id, device, kind, payload, model_version, created_at, subject, "
              "at_ticks, received_at FROM unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[], "
              "$6::text[], $7::text[], $8::text[], $9::text[], $10::bigint[], $11::text[]) WITH ORDINALITY "
              "AS t(id, project_id, account_id, device, kind, payload, model_version, created_at, subject, "
              "at_ticks, received_at, n) ORDER BY n "
              "ON CONFLICT (id) DO NOTHING RETURNING id");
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
    : _conninfo(std::move(conninfo)), _max(connections < 1 ? 1 : connections), _writes(GroupRows) {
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
        if (version == 0) w.exec_params("INSERT INTO schema_version VALUES ($1)", SchemaVersion);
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
    // One lane per project: its lock orders the commits of the project anyway, so its batches wait for one
    // another in this process instead of in the database, and then commit together.
    return _writes.Submit(rows.front().ProjectId, rows,
                          [this](const std::vector<WriteQueue::Batch*>& group) { WriteGroup(group); });
}

void PostgresStore::WriteGroup(const std::vector<WriteQueue::Batch*>& group) {
    Lease lease(*this);
    Guarded(lease, [&](pqxx::connection& c) {
        pqxx::work w(c);
        w.exec_prepared("project_lock", group.front()->Rows->front().ProjectId);
        for (WriteQueue::Batch* b : group) {
            if (group.size() == 1) {
                b->Answers = InsertBatch(w, *b->Rows);
                continue;
            }
            try {
                pqxx::subtransaction batch(w, "batch");
                b->Answers = InsertBatch(batch, *b->Rows);
                batch.commit();
            } catch (const pqxx::sql_error& e) {
                // This batch is undone and refused (text the database does not take, say); the others of
                // the group go on. A lost connection fails the whole group.
                b->Answers.clear();
                b->Error = std::make_exception_ptr(StoreError(fmt::format("postgresql: {}", e.what())));
            }
        }
        w.commit();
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
