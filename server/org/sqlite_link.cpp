#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>

#include "server/org/sql_link.h"
#include "server/storage/store.h"

namespace tommerly::server {
namespace {

class SqliteLink : public SqlLink {
  public:
    explicit SqliteLink(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
            SQLITE_OK) {
            const std::string reason = _db ? sqlite3_errmsg(_db) : "out of memory";
            sqlite3_close(_db);
            throw StoreError(fmt::format("sqlite: cannot open {}: {}", path, reason));
        }
        sqlite3_busy_timeout(_db, 5000);
        Run("PRAGMA synchronous = FULL", {});
    }
    ~SqliteLink() override { sqlite3_close(_db); }

    void Begin(bool write) override { Run(write ? "BEGIN IMMEDIATE" : "BEGIN", {}); }
    void Commit() override { Run("COMMIT", {}); }
    void Rollback() noexcept override {
        if (!sqlite3_get_autocommit(_db)) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    std::vector<SqlRow> Run(std::string_view sql, const std::vector<SqlValue>& params) override {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(_db, sql.data(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK)
            Fail("prepare");
        struct Finalise {
            sqlite3_stmt* St;
            ~Finalise() { sqlite3_finalize(St); }
        } finalise{st};
        for (size_t i = 0; i < params.size(); ++i) {
            const int n = static_cast<int>(i + 1);
            int rc = SQLITE_OK;
            const SqlValue& v = params[i];
            if (std::holds_alternative<std::monostate>(v))
                rc = sqlite3_bind_null(st, n);
            else if (const auto* w = std::get_if<int64_t>(&v))
                rc = sqlite3_bind_int64(st, n, *w);
            else if (const auto* t = std::get_if<std::string>(&v))
                rc = sqlite3_bind_text(st, n, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
            else {
                const std::string_view b = std::get<SqlBlob>(v).Bytes;
                rc = sqlite3_bind_blob64(st, n, b.data(), b.size(), SQLITE_TRANSIENT);
            }
            if (rc != SQLITE_OK) Fail("bind");
        }
        std::vector<SqlRow> rows;
        for (;;) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) Fail("step");
            SqlRow row;
            const int columns = sqlite3_column_count(st);
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_NULL) {
                    row.emplace_back();
                    continue;
                }
                const void* p = sqlite3_column_blob(st, c);
                const int size = sqlite3_column_bytes(st, c);
                row.emplace_back(p ? std::string(static_cast<const char*>(p), static_cast<size_t>(size))
                                   : std::string());
            }
            rows.push_back(std::move(row));
        }
        _changed = sqlite3_changes64(_db);
        return rows;
    }
    int64_t Changed() const override { return _changed; }

    std::optional<std::string> ReadBlob(std::string_view table, std::string_view column,
                                        std::string_view where, const std::vector<SqlValue>& params,
                                        size_t chunk, uint64_t from, uint64_t count) override {
        const auto rows = Run(fmt::format("SELECT rowid FROM {} WHERE {}", table, where), params);
        if (rows.empty() || !rows[0][0]) return std::nullopt;
        const sqlite3_int64 rowid = std::stoll(*rows[0][0]);
        // Incremental blob I/O reads the pages straight into the buffer, never the whole value first.
        sqlite3_blob* blob = nullptr;
        if (sqlite3_blob_open(_db, "main", std::string(table).c_str(), std::string(column).c_str(), rowid, 0,
                              &blob) != SQLITE_OK) {
            sqlite3_blob_close(blob);
            Fail("blob open");
        }
        struct Close {
            sqlite3_blob* B;
            ~Close() { sqlite3_blob_close(B); }
        } close{blob};
        const uint64_t size = static_cast<uint64_t>(sqlite3_blob_bytes(blob));
        const uint64_t start = std::min(from, size);
        const uint64_t end = size - start < count ? size : start + count;
        std::string out(static_cast<size_t>(end - start), '\0');
        const uint64_t piece = std::max<uint64_t>(1, std::min<uint64_t>(chunk, INT32_MAX));
        for (uint64_t at = start; at < end; at += piece) {
            const int n = static_cast<int>(std::min(piece, end - at));
            if (sqlite3_blob_read(blob, out.data() + (at - start), n, static_cast<int>(at)) != SQLITE_OK)
                Fail("blob read");
        }
        return out;
    }

  private:
    [[noreturn]] void Fail(const char* what) {
        throw StoreError(fmt::format("sqlite: {}: {}", what, sqlite3_errmsg(_db)));
    }

    sqlite3* _db = nullptr;
    int64_t _changed = 0;
};

}  // namespace

std::unique_ptr<SqlLink> OpenSqliteLink(const std::string& path) {
    return std::make_unique<SqliteLink>(path);
}

}  // namespace tommerly::server
