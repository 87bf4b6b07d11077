#pragma once

#include <memory>
#include <string>

#include "server/storage/store.h"

namespace tommerly::server {

// The store a --db address names: "postgresql://…" or "postgres://…" (handed to libpq as it is),
// "sqlite:PATH", or, when empty, the SQLite file "sync.sqlite" in `dataDir` (made with its folder when
// missing). Throws StoreError, also for an address of another kind.
std::unique_ptr<Store> OpenStore(const std::string& db, const std::string& dataDir, int connections);

}  // namespace tommerly::server
