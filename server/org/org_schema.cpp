#include "server/org/org_schema.h"

namespace tommerly::server {

// Times are UTC ticks (100 ns since 0001-01-01), as core::DateTimeOffset counts them. Codes and secrets
// are kept only as SHA-256 hashes.
#define TOMMERLY_ORG_TABLES(BIG, BLOB)                                                                      \
    "CREATE TABLE IF NOT EXISTS org_state (id INTEGER PRIMARY KEY, generation " BIG                         \
    " NOT NULL);\n"                                                                                         \
    "INSERT INTO org_state (id, generation) VALUES (1, 0) ON CONFLICT (id) DO NOTHING;\n"                   \
    "CREATE TABLE IF NOT EXISTS firms (id TEXT PRIMARY KEY, name TEXT NOT NULL, org_nr TEXT NOT NULL "      \
    "UNIQUE, price_list_id TEXT NOT NULL, seq " BIG                                                         \
    " NOT NULL);\n"                                                                                         \
    "CREATE TABLE IF NOT EXISTS accounts (id TEXT PRIMARY KEY, name TEXT NOT NULL, email TEXT NOT NULL, "   \
    "firm_id TEXT, role INTEGER NOT NULL, valid_from " BIG " NOT NULL, valid_to " BIG                       \
    ", showhouses TEXT "                                                                                    \
    "NOT NULL, seq " BIG                                                                                    \
    " NOT NULL);\n"                                                                                         \
    "CREATE TABLE IF NOT EXISTS projects (id TEXT PRIMARY KEY, name TEXT, address TEXT, firm_id TEXT NOT "  \
    "NULL, seq " BIG                                                                                        \
    " NOT NULL);\n"                                                                                         \
    "CREATE TABLE IF NOT EXISTS memberships (project_id TEXT NOT NULL, position INTEGER NOT NULL, "         \
    "account_id TEXT NOT NULL, name TEXT NOT NULL, is_bas INTEGER NOT NULL, valid_from " BIG                \
    " NOT NULL, "                                                                                           \
    "valid_to " BIG                                                                                         \
    ", PRIMARY KEY (project_id, position));\n"                                                              \
    "CREATE TABLE IF NOT EXISTS model_versions (project_id TEXT NOT NULL, version TEXT NOT NULL, "          \
    "position INTEGER NOT NULL, published_at " BIG                                                          \
    " NOT NULL, published_by TEXT NOT NULL, is_draft "                                                      \
    "INTEGER NOT NULL, note TEXT, summary TEXT NOT NULL, PRIMARY KEY (project_id, version));\n"             \
    "CREATE TABLE IF NOT EXISTS model_files (project_id TEXT NOT NULL, version TEXT NOT NULL, name TEXT "   \
    "NOT NULL, size " BIG " NOT NULL, sha256 TEXT NOT NULL, bytes " BLOB                                    \
    " NOT NULL, PRIMARY KEY "                                                                               \
    "(project_id, version, name));\n"                                                                       \
    "CREATE TABLE IF NOT EXISTS version_migrations (project_id TEXT NOT NULL, version TEXT NOT NULL, "      \
    "from_version TEXT, PRIMARY KEY (project_id, version));\n"                                              \
    "CREATE TABLE IF NOT EXISTS migration_rows (project_id TEXT NOT NULL, version TEXT NOT NULL, position " \
    "INTEGER NOT NULL, element_id INTEGER NOT NULL, element_name TEXT NOT NULL, was INTEGER NOT NULL, "     \
    "outcome INTEGER NOT NULL, moved_mm TEXT NOT NULL, resized INTEGER NOT NULL, reason TEXT NOT NULL, "    \
    "decided_by TEXT NOT NULL, PRIMARY KEY (project_id, version, position));\n"                             \
    "CREATE TABLE IF NOT EXISTS showhouses (id TEXT PRIMARY KEY, firm_id TEXT NOT NULL, project_id TEXT "   \
    "NOT NULL, name TEXT NOT NULL, address TEXT NOT NULL, is_public INTEGER NOT NULL, seq " BIG             \
    " NOT NULL);\n"                                                                                         \
    "CREATE TABLE IF NOT EXISTS invites (code_hash TEXT PRIMARY KEY, kind TEXT NOT NULL, firm_id TEXT NOT " \
    "NULL, subject TEXT NOT NULL, role INTEGER NOT NULL, issued_at " BIG " NOT NULL, expires_at " BIG       \
    " NOT NULL, redeemed_at " BIG                                                                           \
    ");\n"                                                                                                  \
    "CREATE TABLE IF NOT EXISTS guest_sessions (selector TEXT PRIMARY KEY, secret_hash TEXT NOT NULL, "     \
    "guest_id TEXT NOT NULL, firm_id TEXT NOT NULL, showhouse_id TEXT NOT NULL, expires_at " BIG            \
    " NOT NULL);\n"

const char* OrgSchema::Sqlite() {
    return TOMMERLY_ORG_TABLES("INTEGER", "BLOB");
}

const char* OrgSchema::Postgres() {
    return TOMMERLY_ORG_TABLES("BIGINT", "BYTEA");
}

#undef TOMMERLY_ORG_TABLES

}  // namespace tommerly::server
