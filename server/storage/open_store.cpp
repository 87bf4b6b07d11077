/*
 * Picks the storage engine from the prefix of the address, and falls back to a file in the data
 * folder when there is none.
 */
#include "server/storage/open_store.h"

#include <filesystem>
#include <string_view>

#include "server/storage/postgres_store.h"
#include "server/storage/sqlite_store.h"

namespace tommerly::server {

std::unique_ptr<Store> OpenStore(const std::string& db, const std::string& dataDir, int connections) {
    const std::string_view d = db;
    if (d.starts_with("postgresql://") || d.starts_with("postgres://"))
        return std::make_unique<PostgresStore>(db, connections);
    // Drops the seven characters of the prefix: "sqlite:/var/a.db" opens "/var/a.db".
    if (d.starts_with("sqlite:")) return std::make_unique<SqliteStore>(std::string(d.substr(7)));
    if (!d.empty()) throw StoreError("--db takes postgresql://… or sqlite:PATH, not \"" + db + "\"");
    // A folder that already exists leaves `ec` clear, so only a real failure throws.
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) throw StoreError("cannot make the data folder " + dataDir + ": " + ec.message());
    return std::make_unique<SqliteStore>((std::filesystem::path(dataDir) / "sync.sqlite").string());
}

}  // namespace tommerly::server
