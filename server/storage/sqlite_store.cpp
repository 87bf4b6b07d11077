#include "server/storage/sqlite_store.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "server/org/org_schema.h"

namespace tommerly::server {
namespace {

// SQLite keeps only the latest error text for a connection, so this must be called before anything
// else uses `db`.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    throw StoreError(fmt::format("sqlite: {}: {}", what, db ? sqlite3_errmsg(db) : "out of memory"));
}

void Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The text is allocated by SQLite, so it is copied and then freed before the throw.
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw StoreError(fmt::format("sqlite: {}", text));
    }
}

// One prepared statement, reset after every use so that its locks are let go.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) : _db(db) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &_st, nullptr) != SQLITE_OK)
            Fail(db, "prepare");
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(_st); }

    Statement& Bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so `v` need not outlive the call.
        // Parameters are numbered from 1, but result columns from 0.
        Check(sqlite3_bind_text(_st, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(int i, const std::optional<std::string>& v) {
        if (!v) {
            Check(sqlite3_bind_null(_st, i));
            return *this;
        }
        return Bind(i, *v);
    }
    Statement& Bind(int i, int64_t v) {
        Check(sqlite3_bind_int64(_st, i, v));
        return *this;
    }
    // True while a row is there to read.
    bool Step() {
        // Any result other than a row or the end throws, including a lock that another process
        // still holds after the busy timeout.
        const int rc = sqlite3_step(_st);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        Fail(_db, "step");
    }
    void Run() {
        while (Step()) {
        }
    }
    bool IsNull(int col) const { return sqlite3_column_type(_st, col) == SQLITE_NULL; }
    int64_t Int(int col) const { return sqlite3_column_int64(_st, col); }
    std::string Text(int col) const {
        // The pointer lasts only until the next step or reset, hence the copy. NULL becomes an
        // empty string here; OptText keeps the two apart.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(_st, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(_st, col))) : std::string();
    }
    std::optional<std::string> OptText(int col) const {
        if (IsNull(col)) return std::nullopt;
        return Text(col);
    }
    void Reset() {
        // The reset repeats the error of a failed step, which Step has already thrown, so its
        // result is not used. A reset keeps the bound values, so they are cleared separately.
        sqlite3_reset(_st);
        sqlite3_clear_bindings(_st);
    }

  private:
    void Check(int rc) {
        if (rc != SQLITE_OK) Fail(_db, "bind");
    }
    sqlite3* _db;
    sqlite3_stmt* _st = nullptr;
};

// Resets a statement when the scope ends, also when a step throws.
class Use {
  public:
    explicit Use(Statement& s) : _s(s) {}
    ~Use() { _s.Reset(); }
    Statement* operator->() { return &_s; }

  private:
    Statement& _s;
};

// AUTOINCREMENT keeps SQLite from giving out a `seq` again even if the highest row is deleted, so
// a pull cursor cannot stand for two different rows.
constexpr const char* Schema = R"sql(
CREATE TABLE IF NOT EXISTS devices (
  selector TEXT PRIMARY KEY,
  secret_hash TEXT NOT NULL,
  account_id TEXT NOT NULL,
  created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS observations (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  id TEXT NOT NULL UNIQUE,
  project_id TEXT NOT NULL,
  account_id TEXT NOT NULL,
  device TEXT NOT NULL,
  kind TEXT NOT NULL,
  payload TEXT NOT NULL,
  model_version TEXT,
  created_at TEXT NOT NULL,
  subject TEXT NOT NULL,
  at_ticks INTEGER NOT NULL,
  received_at TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS observations_by_project ON observations (project_id, seq);
CREATE INDEX IF NOT EXISTS observations_by_subject ON observations (project_id, subject, at_ticks);
)sql";

}  // namespace

class SqliteStore::Statements {
  public:
    explicit Statements(sqlite3* db)
        : Begin(db, "BEGIN IMMEDIATE"),
          Commit(db, "COMMIT"),
          Rollback(db, "ROLLBACK"),
          Savepoint(db, "SAVEPOINT batch"),
          Release(db, "RELEASE batch"),
          RollbackTo(db, "ROLLBACK TO batch"),
          Latest(db, "SELECT max(at_ticks) FROM observations WHERE project_id = ?1 AND subject = ?2"),
          InsertRow(
              db,
              "INSERT INTO observations (id, project_id, account_id, device, kind, payload, model_version, "
              "created_at, subject, at_ticks, received_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
              "?11) ON CONFLICT (id) DO NOTHING"),
          After(db,
                "SELECT seq, id, project_id, account_id, kind, payload, model_version, created_at FROM "
                "observations "
                "WHERE project_id = ?1 AND seq > ?2 AND device <> ?3 ORDER BY seq LIMIT ?4"),
          Count(db, "SELECT count(*) FROM observations WHERE project_id = ?1"),
          AddDevice(
              db,
              "INSERT INTO devices (selector, secret_hash, account_id, created_at) VALUES (?1, ?2, ?3, ?4)"),
          FindDevice(db, "SELECT secret_hash, account_id, created_at FROM devices WHERE selector = ?1"),
          RemoveDevice(db, "DELETE FROM devices WHERE selector = ?1") {}

    Statement Begin, Commit, Rollback, Savepoint, Release, RollbackTo, Latest, InsertRow, After, Count,
        AddDevice, FindDevice, RemoveDevice;
};

namespace {

// At most this many rows go into one transaction of grouped batches (a batch larger alone).
constexpr size_t GroupRows = 4000;

sqlite3* OpenFile(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw StoreError(fmt::format("sqlite: cannot open {}: {}", path, reason));
    }
    return db;
}

}  // namespace

SqliteStore::Connection::~Connection() {
    St.reset();
    sqlite3_close(Db);
}

std::unique_ptr<SqliteStore::Connection> SqliteStore::Open(const std::string& path) {
    auto c = std::make_unique<Connection>();
    c->Db = OpenFile(path);
    sqlite3_busy_timeout(c->Db, 5000);
    // Every connection: a flush setting is the connection's own, and a reader's checkpoint writes too.
    Exec(c->Db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;");
    return c;
}

SqliteStore::SqliteStore(const std::string& path) : _writes(GroupRows) {
    // The file holds every device's token hash and every verdict: a new one is the service user's alone.
    // SQLite gives its -wal and -shm files the mode of the database file. An existing file keeps the mode
    // its operator gave it.
    const bool inMemory = path.empty() || path == ":memory:";
    if (!inMemory) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) throw StoreError(fmt::format("sqlite: cannot open {}: {}", path, std::strerror(errno)));
        ::close(fd);
    }
    _writer = Open(path);
    sqlite3* db = _writer->Db;
    Exec(db, "BEGIN IMMEDIATE; CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);");
    int64_t version = 0;
    {
        Statement v(db, "SELECT coalesce(max(version), 0) FROM schema_version");
        if (v.Step()) version = v.Int(0);
    }
    if (version > SchemaVersion) {
        Exec(db, "ROLLBACK");
        throw StoreError(fmt::format("sqlite: {} has schema version {}, newer than this program's {}", path,
                                     version, SchemaVersion));
    }
    Exec(db, Schema);
    // Version 1 had no organisation; its observations and devices stay as they are.
    Exec(db, OrgSchema::Sqlite());
    if (version == 0)
        Exec(db, fmt::format("INSERT INTO schema_version VALUES ({})", SchemaVersion).c_str());
    else if (version < SchemaVersion)
        Exec(db, fmt::format("UPDATE schema_version SET version = {}", SchemaVersion).c_str());
    Exec(db, "COMMIT");
    _writer->St = std::make_unique<Statements>(db);
    if (!inMemory) {
        _reader = Open(path);
        _reader->St = std::make_unique<Statements>(_reader->Db);
    }
}

SqliteStore::~SqliteStore() = default;

std::vector<InsertAnswer> SqliteStore::Insert(const std::vector<ObservationRow>& rows) {
    if (rows.empty()) return {};
    return _writes.Submit({}, rows,
                          [this](const std::vector<WriteQueue::Batch*>& group) { WriteGroup(group); });
}

std::vector<InsertAnswer> SqliteStore::InsertRows(const std::vector<ObservationRow>& rows) {
    Statements& st = *_writer->St;
    std::vector<InsertAnswer> answers;
    answers.reserve(rows.size());
    for (const ObservationRow& r : rows) {
        InsertAnswer a;
        {
            Use latest(st.Latest);
            latest->Bind(1, r.ProjectId).Bind(2, r.Subject);
            if (latest->Step() && !latest->IsNull(0)) a.LatestAtTicks = latest->Int(0);
        }
        Use insert(st.InsertRow);
        insert->Bind(1, r.Id).Bind(2, r.ProjectId).Bind(3, r.AccountId).Bind(4, r.Device).Bind(5, r.Kind);
        insert->Bind(6, r.Payload).Bind(7, r.ModelVersion).Bind(8, r.CreatedAt).Bind(9, r.Subject);
        insert->Bind(10, r.AtTicks).Bind(11, r.ReceivedAt);
        insert->Run();
        a.Stored = sqlite3_changes(_writer->Db) == 1;
        answers.push_back(a);
    }
    return answers;
}

void SqliteStore::WriteGroup(const std::vector<WriteQueue::Batch*>& group) {
    std::lock_guard guard(_writer->Lock);
    sqlite3* db = _writer->Db;
    Statements& st = *_writer->St;
    Use(st.Begin)->Run();
    try {
        for (WriteQueue::Batch* b : group) {
            if (group.size() == 1) {
                b->Answers = InsertRows(*b->Rows);
                continue;
            }
            Use(st.Savepoint)->Run();
            try {
                b->Answers = InsertRows(*b->Rows);
            } catch (const StoreError&) {
                // This batch is undone and refused; the others of the group go on. When the undoing fails
                // (the database ended the transaction itself), the whole group fails below.
                b->Answers.clear();
                b->Error = std::current_exception();
                Use(st.RollbackTo)->Run();
            }
            Use(st.Release)->Run();
        }
        Use(st.Commit)->Run();
    } catch (...) {
        // Nothing of the group was stored.
        for (WriteQueue::Batch* b : group)
            b->Answers.clear();
        // A failed COMMIT may already have ended the transaction; a second error here changes nothing.
        if (!sqlite3_get_autocommit(db)) {
            try {
                Use(st.Rollback)->Run();
            } catch (const StoreError&) {
            }
        }
        throw;
    }
}

std::vector<StoredObservation> SqliteStore::After(const std::string& projectId, int64_t afterSeq,
                                                  const std::string& exceptDevice, int limit) {
    Connection& c = Reader();
    std::lock_guard guard(c.Lock);
    std::vector<StoredObservation> out;
    Use q(c.St->After);
    q->Bind(1, projectId).Bind(2, afterSeq).Bind(3, exceptDevice).Bind(4, static_cast<int64_t>(limit));
    while (q->Step()) {
        StoredObservation o;
        o.Seq = q->Int(0);
        o.Id = q->Text(1);
        o.ProjectId = q->Text(2);
        o.AccountId = q->Text(3);
        o.Kind = q->Text(4);
        o.Payload = q->Text(5);
        o.ModelVersion = q->OptText(6);
        o.CreatedAt = q->Text(7);
        out.push_back(std::move(o));
    }
    return out;
}

int64_t SqliteStore::Count(const std::string& projectId) {
    Connection& c = Reader();
    std::lock_guard guard(c.Lock);
    Use q(c.St->Count);
    q->Bind(1, projectId);
    return q->Step() ? q->Int(0) : 0;
}

void SqliteStore::AddDevice(const DeviceRecord& device) {
    std::lock_guard guard(_writer->Lock);
    Use q(_writer->St->AddDevice);
    q->Bind(1, device.Selector)
        .Bind(2, device.SecretHash)
        .Bind(3, device.AccountId)
        .Bind(4, device.CreatedAt);
    q->Run();
}

std::optional<DeviceRecord> SqliteStore::FindDevice(const std::string& selector) {
    Connection& c = Reader();
    std::lock_guard guard(c.Lock);
    Use q(c.St->FindDevice);
    q->Bind(1, selector);
    if (!q->Step()) return std::nullopt;
    return DeviceRecord{selector, q->Text(0), q->Text(1), q->Text(2)};
}

bool SqliteStore::RemoveDevice(const std::string& selector) {
    std::lock_guard guard(_writer->Lock);
    Use q(_writer->St->RemoveDevice);
    q->Bind(1, selector);
    q->Run();
    return sqlite3_changes(_writer->Db) == 1;
}

}  // namespace tommerly::server
