#pragma once

namespace tommerly::server {

// The organisation's tables (schema version 2): firms, accounts, projects, memberships, model versions with
// their package files and the migration table each publication decided, show houses, invitations and guest
// sessions. Every statement is "IF NOT EXISTS", so the same text makes a fresh database and upgrades one of
// version 1 (whose observations and devices it leaves as they are). `org_state` holds one row whose
// generation every change raises, so a running service sees what a command run beside it changed.
struct OrgSchema {
    static const char* Sqlite();
    static const char* Postgres();
};

}  // namespace tommerly::server
