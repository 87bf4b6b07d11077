#include "server/storage/postgres_store.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <pqxx/pqxx>
#include <set>
#include <string_view>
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
  seq BIGINT PRIMARY KEY,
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
CREATE TABLE IF NOT EXISTS observation_numbering (base BIGINT NOT NULL);
)sql";

// Up to version 2 a sequence numbered the rows, under a lock of the project held to the commit. Since 3 the
// number of a row is `base + xid * RowsPerTransaction + n`: the writing transaction's id and the row's place
// in it. `base` is the highest number the sequence gave (0 on a database made fresh), so the numbers go on
// above the kept rows. The column's default goes, so that a writer still numbering the old way fails
// instead of numbering rows that pulls would pass over.
constexpr const char* UpgradeToThree = R"sql(
ALTER TABLE observations ALTER COLUMN seq DROP DEFAULT;
DROP SEQUENCE IF EXISTS observations_seq_seq;
INSERT INTO observation_numbering SELECT coalesce(max(seq), 0) FROM observations
  WHERE NOT EXISTS (SELECT 1 FROM observation_numbering);
)sql";

// Any fixed number serves as the lock that lets one process at a time make the schema.
constexpr int64_t SchemaLock = 0x746f6d6d65726c79;  // "tommerly"

// Rows of one transaction are numbered under its id, so one transaction stores fewer than this many.
constexpr int64_t RowsPerTransaction = int64_t{1} << 20;

// Batches of one project are written by up to this many transactions at a time (each on a connection of
// its own, and one connection of the store left for reads when it has several); those that arrive while
// all of them are busy go together into the next one, up to GroupRows rows (a batch larger alone). Few rows
// a group, so that a group names few subjects and waits on few others.
constexpr int WritersPerProject = 16;
constexpr size_t GroupRows = 100;

// A transaction that names more subjects than this locks its whole project instead of each subject, so
// that no transaction takes more than about this many locks (the database's table of locks is shared by
// every session and small).
constexpr size_t MostSubjectLocks = 128;

// A write in one statement, so in one round trip and, run on its own, its own transaction. It first takes
// the locks (LockKeys); its later statements each see the database as it is then (a function's statements
// do, unlike the parts of one statement), so the insert sees the rows of every writer it waited for. The
// rows are numbered under the transaction's id, asked for first by the insert, after the locks: a writer
// that waited for a subject's lock gets a larger id than the one it waited for, so the latest instant told
// is that of the rows numbered before. And since the rows of a transaction whose id is below the oldest one
// still running are all there is of it, a pull that hands out only those, in the order of their numbers,
// never passes over a row that commits later. The latest instants are read from the state before the
// insert (the parts of one statement do not see one another's changes).
std::string StoreFunction() {
    return R"sql(
CREATE OR REPLACE FUNCTION store_observations(
  in_project_high integer[], in_project_low integer[], in_subject_keys bigint[], in_whole boolean,
  in_base bigint, in_ids text[], in_projects text[], in_accounts text[], in_devices text[], in_kinds text[],
  in_payloads text[], in_model_versions text[], in_created text[], in_subjects text[], in_ticks bigint[],
  in_received text[], in_latest_projects text[], in_latest_subjects text[])
RETURNS TABLE (f_what text, f_a text, f_b text, f_ticks bigint) LANGUAGE plpgsql AS $body$
BEGIN
  IF in_whole THEN
    PERFORM pg_advisory_xact_lock(h, l) FROM unnest(in_project_high, in_project_low) AS p(h, l);
  ELSE
    PERFORM pg_advisory_xact_lock_shared(h, l) FROM unnest(in_project_high, in_project_low) AS p(h, l);
    PERFORM pg_advisory_xact_lock(k) FROM unnest(in_subject_keys) AS k;
  END IF;
  RETURN QUERY
  WITH stored AS (
    INSERT INTO observations (seq, id, project_id, account_id, device, kind, payload, model_version,
                              created_at, subject, at_ticks, received_at)
    SELECT in_base + (SELECT pg_current_xact_id()::text::bigint) * )sql" +
           std::to_string(RowsPerTransaction) + R"sql( + t.n,
           t.i, t.p, t.a, t.d, t.k, t.pl, t.mv, t.c, t.s, t.at, t.r
    FROM unnest(in_ids, in_projects, in_accounts, in_devices, in_kinds, in_payloads, in_model_versions,
                in_created, in_subjects, in_ticks, in_received) WITH ORDINALITY
         AS t(i, p, a, d, k, pl, mv, c, s, at, r, n)
    ON CONFLICT (id) DO NOTHING
    RETURNING observations.id AS stored_id)
  SELECT 'stored'::text, stored.stored_id, NULL::text, NULL::bigint FROM stored
  UNION ALL
  SELECT 'latest'::text, l.p, l.s,
         (SELECT max(o.at_ticks) FROM observations o WHERE o.project_id = l.p AND o.subject = l.s)
  FROM unnest(in_latest_projects, in_latest_subjects) AS l(p, s);
END
$body$;
)sql";
}

// A 64-bit FNV-1a hash: the same in every process, which all have to agree on the keys of the locks. Two
// subjects whose keys meet only wait for each other now and then.
int64_t StableHash(std::string_view a, std::string_view b = {}) {
    uint64_t h = 0xcbf29ce484222325ULL;
    const auto mix = [&](std::string_view text) {
        for (unsigned char ch : text) {
            h ^= ch;
            h *= 0x100000001b3ULL;
        }
    };
    mix(a);
    h ^= 0x1f;  // between the two, so that ("ab", "c") and ("a", "bc") mix differently
    h *= 0x100000001b3ULL;
    mix(b);
    return static_cast<int64_t>(h);
}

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

// The locks a write takes, to its commit, before it numbers its rows: those of the subjects the rows name;
// with many subjects the lock of the whole project instead. Every writer takes its projects' locks first
// (shared, unless it takes a project whole) and then its subjects' in the order of their keys, so no two
// writers wait for each other in a circle. The projects' locks are of the two-number kind, whose keys
// PostgreSQL keeps apart from the one-number kind the subjects' locks are of.
struct LockKeys {
    std::string ProjectHigh = "{", ProjectLow = "{", Subjects = "{";  // array literals
    bool Whole = false;
};

LockKeys KeysOf(const Rows& rows) {
    std::set<std::string> projects;
    std::vector<int64_t> keys;
    for (const ObservationRow* r : rows) {
        projects.insert(r->ProjectId);
        keys.push_back(StableHash(r->ProjectId, r->Subject));
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    LockKeys out;
    out.Whole = keys.size() > MostSubjectLocks;
    for (const std::string& p : projects) {
        const auto h = static_cast<uint64_t>(StableHash(p));
        if (out.ProjectHigh.size() > 1) {
            out.ProjectHigh += ',';
            out.ProjectLow += ',';
        }
        out.ProjectHigh += std::to_string(static_cast<int32_t>(h >> 32));
        out.ProjectLow += std::to_string(static_cast<int32_t>(h & 0xffffffffU));
    }
    if (!out.Whole)
        for (const int64_t k : keys) {
            if (out.Subjects.size() > 1) out.Subjects += ',';
            out.Subjects += std::to_string(k);
        }
    out.ProjectHigh += '}';
    out.ProjectLow += '}';
    out.Subjects += '}';
    return out;
}

// Stores rows in one transaction of one statement (store_observations, which takes the locks, stores the
// rows and reads the latest instant stored before them of every subject the rows name). What each row is
// answered then follows in order, as storing them one by one would answer it: a row whose id was stored
// before (also earlier among the rows) is a duplicate, and a row stored counts as the latest of its subject
// for the rows after it.
std::vector<InsertAnswer> InsertRows(pqxx::nontransaction& t, const Rows& rows, int64_t base) {
    if (static_cast<int64_t>(rows.size()) >= RowsPerTransaction)
        throw StoreError(
            fmt::format("postgresql: {} rows in one transaction, more than it can number", rows.size()));
    using Key = std::pair<std::string, std::string>;  // project, subject
    std::map<Key, std::optional<int64_t>> latest;
    for (const ObservationRow* r : rows)
        latest.emplace(Key{r->ProjectId, r->Subject}, std::nullopt);
    const LockKeys locks = KeysOf(rows);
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
        "store", locks.ProjectHigh, locks.ProjectLow, locks.Subjects, locks.Whole, base,
        TextArray(rows, text(&ObservationRow::Id)), TextArray(rows, text(&ObservationRow::ProjectId)),
        TextArray(rows, text(&ObservationRow::AccountId)), TextArray(rows, text(&ObservationRow::Device)),
        TextArray(rows, text(&ObservationRow::Kind)), TextArray(rows, text(&ObservationRow::Payload)),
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
    c.prepare("store",
              "SELECT f_what, f_a, f_b, f_ticks FROM store_observations($1::integer[], $2::integer[], "
              "$3::bigint[], $4::boolean, $5::bigint, $6::text[], $7::text[], $8::text[], $9::text[], "
              "$10::text[], $11::text[], $12::text[], $13::text[], $14::text[], $15::bigint[], $16::text[], "
              "$17::text[], $18::text[])");
    // Only rows of transactions older than the oldest one still running: what a transaction running now
    // stores is numbered above all of them.
    c.prepare("after",
              "SELECT seq, id, project_id, account_id, kind, payload, model_version, created_at FROM "
              "observations WHERE project_id = $1 AND seq > $2 AND device <> $3 AND seq < $5::bigint + "
              "(SELECT pg_snapshot_xmin(pg_current_snapshot())::text::bigint) * " +
                  std::to_string(RowsPerTransaction) + " ORDER BY seq LIMIT $4");
    c.prepare("count", "SELECT count(*) FROM observations WHERE project_id = $1");
    c.prepare("add_device",
              "INSERT INTO devices (selector, secret_hash, account_id, created_at) VALUES ($1, $2, $3, $4)");
    c.prepare("find_device", "SELECT secret_hash, account_id, created_at FROM devices WHERE selector = $1");
    c.prepare("remove_device", "DELETE FROM devices WHERE selector = $1");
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
    // `_open` counts borrowed and idle connections together. With `_max` 2 and both lent out, a
    // third lease waits here, without a time limit, until one comes back or is dropped.
    explicit Lease(PostgresStore& store) : _store(store) {
        std::unique_lock guard(store._lock);
        store._returned.wait(guard, [&] { return !store._idle.empty() || store._open < store._max; });
        if (!store._idle.empty()) {
            _c = std::move(store._idle.back());
            store._idle.pop_back();
            return;
        }
        // The place is claimed before unlocking, so that other threads cannot pass `_max` while
        // this one connects, and the slow connect does not hold up the pool.
        ++store._open;
        guard.unlock();
        try {
            _c = store.Connect();
        } catch (...) {
            // The destructor does not run when the constructor throws, so the place is given back
            // here and a waiter gets its chance.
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
        // A dropped connection frees its place for a new one. It is closed with the member `_c`,
        // after this body has released the lock.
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

// The two specific errors derive from pqxx::failure, so their catches must stand before the
// general one. They mark the lease, which keeps the connection out of the pool; after other
// database errors, such as a violated constraint, it is reused.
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
    : _conninfo(std::move(conninfo)),
      _max(connections < 1 ? 1 : connections),
      _writes(GroupRows, std::clamp(_max - 1, 1, WritersPerProject)) {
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
        if (version < 3) w.exec(UpgradeToThree);
        w.exec(StoreFunction());
        _base = w.exec1("SELECT base FROM observation_numbering")[0].as<int64_t>();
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

// Runs in the Lease constructor, outside Guarded, so it has to translate connection errors itself.
std::unique_ptr<PostgresStore::Connection> PostgresStore::Connect() {
    try {
        return std::make_unique<Connection>(_conninfo);
    } catch (const pqxx::failure& e) {
        throw StoreError(fmt::format("postgresql: {}", e.what()));
    }
}

std::vector<InsertAnswer> PostgresStore::Insert(const std::vector<ObservationRow>& rows) {
    if (rows.empty()) return {};
    // One lane per project, so that a project's batches that wait for a writer go together; the lanes of
    // different projects wait for no one.
    return _writes.Submit(rows.front().ProjectId, rows,
                          [this](const std::vector<WriteQueue::Batch*>& group) { WriteGroup(group); });
}

void PostgresStore::WriteGroup(const std::vector<WriteQueue::Batch*>& group) {
    Lease lease(*this);
    Guarded(lease, [&](pqxx::connection& c) {
        const auto store = [&](const Rows& rows) {
            pqxx::nontransaction w(c);
            return InsertRows(w, rows, _base);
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
        // One statement, which sees one state of the database (its snapshot, whose oldest running write
        // bounds the rows), needs no transaction around it: one round trip instead of three.
        pqxx::nontransaction w(c);
        const pqxx::result r = w.exec_prepared("after", projectId, afterSeq, exceptDevice, limit, _base);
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
        pqxx::nontransaction w(c);
        return w.exec_prepared1("count", projectId)[0].as<int64_t>();
    });
}

// There is no ON CONFLICT clause here, so a selector that is already stored violates the primary
// key and comes out as StoreError.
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
        // Asked on every request: one statement, one round trip.
        pqxx::nontransaction w(c);
        const pqxx::result r = w.exec_prepared("find_device", selector);
        if (r.empty()) return std::nullopt;
        return DeviceRecord{selector, r[0][0].as<std::string>(), r[0][1].as<std::string>(),
                            r[0][2].as<std::string>()};
    });
}

bool PostgresStore::RemoveDevice(const std::string& selector) {
    Lease lease(*this);
    return Guarded(lease, [&](pqxx::connection& c) {
        pqxx::work w(c);
        const pqxx::result r = w.exec_prepared("remove_device", selector);
        w.commit();
        return r.affected_rows() == 1;
    });
}

}  // namespace tommerly::server
