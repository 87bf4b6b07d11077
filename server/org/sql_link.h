#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tommerly::server {

// Bytes of a file, bound as a blob rather than as text.
struct SqlBlob {
    std::string_view Bytes;
};

// One statement parameter: NULL, a whole number, a text or a blob.
using SqlValue = std::variant<std::monostate, int64_t, std::string, SqlBlob>;
// One result row: each column as text (a whole number in decimal, a blob as its bytes), absent for NULL.
using SqlRow = std::vector<std::optional<std::string>>;

// One connection to the organisation's tables, used by one thread at a time. Statements number their
// parameters $1, $2, … in the order they first appear, which both engines read. Failures throw StoreError.
class SqlLink {
  public:
    virtual ~SqlLink() = default;
    // A transaction that writes takes the database's write lock at once; one that only reads does not, so
    // it never waits behind the observation store's writes (SQLite) and reads one consistent state.
    virtual void Begin(bool write) = 0;
    virtual void Commit() = 0;
    // Never throws: a transaction that cannot be rolled back has already ended.
    virtual void Rollback() noexcept = 0;
    // Runs one statement inside the open transaction; returns its rows and sets Changed().
    virtual std::vector<SqlRow> Run(std::string_view sql, const std::vector<SqlValue>& params = {}) = 0;
    // Rows the last statement inserted, updated or deleted.
    virtual int64_t Changed() const = 0;
    // Inside the open transaction, `count` bytes from byte `from` (fewer at the end) of the blob `column`
    // of the one row of `table` that `where` selects (its values in `params`), read in pieces of at most
    // `chunk` bytes into one buffer sized once, so that a large file is held once and not again as the
    // result's copy or its text form; absent when no row matches. `table`, `column` and `where` are the
    // program's own text, never outside input.
    virtual std::optional<std::string> ReadBlob(std::string_view table, std::string_view column,
                                                std::string_view where, const std::vector<SqlValue>& params,
                                                size_t chunk, uint64_t from = 0,
                                                uint64_t count = UINT64_MAX) = 0;
};

// A SQLite file (its own connection beside the observation store's).
std::unique_ptr<SqlLink> OpenSqliteLink(const std::string& path);
// A PostgreSQL database by libpq connection string or address.
std::unique_ptr<SqlLink> OpenPostgresLink(const std::string& conninfo);

}  // namespace tommerly::server
