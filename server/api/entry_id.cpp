/*
 * Checks an entry id by length, then by character; uppercase digits and hyphens fail.
 */
#include "server/api/entry_id.h"

namespace tommerly::server {

bool IsEntryId(std::string_view id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace tommerly::server
