#include "server/storage/postgres_store.h"

#include <fmt/format.h>

#include <map>
#include <pqxx/pqxx>
#include <set>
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

// At most this many rows go into one transaction of grouped batches (a batch larger alone).
constexpr size_t GroupRows = 4000;

using Rows = std::vector<const ObservationRow*>;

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
std::string TextArray(const Rows& rows, Field field) {
    std::string out = "{";
    for (const ObservationRow* r : rows) {
        if (out.size() > 1) out += ',';
        const std::optional<std::string>& v = field(*r);
        if (v)
            AppendElement(out, *v);
        else
            out += "NULL";
    }
    out += '}';
    return out;
}

std::string TicksArray(const Rows& rows) {
    std::string out = "{";
    for (const ObservationRow* r : rows) {
        if (out.size() > 1) out += ',';
        out += std::to_string(r->AtTicks);
    }
    out += '}';
    return out;
}

// Stores rows inside the open transaction `t` in one statement, which also reads the latest instant stored
// before it of every subject the rows name. What each row is answered then follows in order, as storing
// them one by one would answer it: a row whose id was stored before (also earlier among the rows) is a
// duplicate, and a row stored counts as the latest of its subject for the rows after it.
std::vector<InsertAnswer> InsertRows(pqxx::transaction_base& t, const Rows& rows) {
    using Key = std::pair<std::string, std::string>;  // project, subject
    std::map<Key, std::optional<int64_t>> latest;
    for (const ObservationRow* r : rows)
        latest.emplace(Key{r->ProjectId, r->Subject}, std::nullopt);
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
    const auto text = [](std::string ObservationRow::*field) {
        return [field](const ObservationRow& r) { return std::optional<std::string>(r.*field); };
    };
    const pqxx::result answer = t.exec_prepared(
        "insert", TextArray(rows, text(&ObservationRow::Id)),
        TextArray(rows, text(&ObservationRow::ProjectId)), TextArray(rows, text(&ObservationRow::AccountId)),
        TextArray(rows, text(&ObservationRow::Device)), TextArray(rows, text(&ObservationRow::Kind)),
        TextArray(rows, text(&ObservationRow::Payload)),
        TextArray(
            rows,
            [](const ObservationRow& r) -> const std::optional<std::string>& { return r.ModelVersion; }),
        TextArray(rows, text(&ObservationRow::CreatedAt)), TextArray(rows, text(&ObservationRow::Subject)),
        TicksArray(rows), TextArray(rows, text(&ObservationRow::ReceivedAt)), projects, subjects);
    std::set<std::string> fresh;
    for (const pqxx::row& row : answer) {
        if (row[0].as<std::string>() == "stored")
            fresh.insert(row[1].as<std::string>());
        else if (!row[3].is_null())
            latest[Key{row[1].as<std::string>(), row[2].as<std::string>()}] = row[3].as<int64_t>();
    }

    std::vector<InsertAnswer> answers;
    answers.reserve(rows.size());
    for (const ObservationRow* r : rows) {
        InsertAnswer a;
        std::optional<int64_t>& newest = latest[Key{r->ProjectId, r->Subject}];
        a.LatestAtTicks = newest;
        // Taken out once answered, so that the same id later among the rows is a duplicate.
        a.Stored = fresh.erase(r->Id) == 1;
        if (a.Stored && (!newest || r->AtTicks > *newest)) newest = r->AtTicks;
        answers.push_back(a);
    }
    return answers;
}

void Prepare(pqxx::connection& c) {
    c.prepare("project_lock", "SELECT pg_advisory_xact_lock(hashtextextended($1, 0))");
    // The rows in the order given, so that they are numbered in it; and, from the state before them (the
    // parts of one statement do not see one another's changes), the latest instant of each subject named.
    c.prepare("insert",
              "WITH stored AS (INSERT INTO observations (id, project_id, account_id, device, kind, payload, "
              "model_version, created_at, subject, at_ticks, received_at) "
              "SELECT id, project_id, account_id, device, kind, payload, model_version, created_at, subject, "
              "at_ticks, received_at FROM unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[], "
              "$6::text[], $7::text[], $8::text[], $9::text[], $10::bigint[], $11::text[]) WITH ORDINALITY "
              "AS t(id, project_id, account_id, device, kind, payload, model_version, created_at, subject, "
              "at_ticks, received_at, n) ORDER BY n "
              "ON CONFLICT (id) DO NOTHING RETURNING id) "
              "SELECT 'stored', id, NULL, NULL::bigint FROM stored UNION ALL "
              "SELECT 'latest', p, s, (SELECT max(at_ticks) FROM observations WHERE project_id = p AND "
              "subject = s) FROM unnest($12::text[], $13::text[]) AS l(p, s)");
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
    // One lane per project: its lock orders the commits of the project anyway, so its batches wait for one
    // another in this process instead of in the database, and then commit together.
    return _writes.Submit(rows.front().ProjectId, rows,
                          [this](const std::vector<WriteQueue::Batch*>& group) { WriteGroup(group); });
}

void PostgresStore::WriteGroup(const std::vector<WriteQueue::Batch*>& group) {
    Lease lease(*this);
    Guarded(lease, [&](pqxx::connection& c) {
        const auto store = [&](const Rows& rows) {
            pqxx::work w(c);
            w.exec_prepared("project_lock", rows.front()->ProjectId);
            std::vector<InsertAnswer> answers = InsertRows(w, rows);
            w.commit();
            return answers;
        };
        // The whole group as one run of rows, in the order the batches came.
        Rows all;
        for (const WriteQueue::Batch* b : group)
            for (const ObservationRow& r : *b->Rows)
                all.push_back(&r);
        try {
            const std::vector<InsertAnswer> answers = store(all);
            size_t at = 0;
            for (WriteQueue::Batch* b : group) {
                b->Answers.assign(answers.begin() + static_cast<std::ptrdiff_t>(at),
                                  answers.begin() + static_cast<std::ptrdiff_t>(at + b->Rows->size()));
                at += b->Rows->size();
            }
            return;
        } catch (const pqxx::sql_error&) {
            if (group.size() == 1) throw;
        }
        // The database refused something of the group (text it does not take, say), and nothing of it was
        // stored: each batch again on its own, so that only the batch at fault is refused. A lost
        // connection or a commit in doubt fails the whole group instead.
        for (WriteQueue::Batch* b : group) {
            Rows rows;
            for (const ObservationRow& r : *b->Rows)
                rows.push_back(&r);
            try {
                b->Answers = store(rows);
            } catch (const pqxx::sql_error& e) {
                b->Error = std::make_exception_ptr(StoreError(fmt::format("postgresql: {}", e.what())));
            }
        }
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
