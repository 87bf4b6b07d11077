#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/common/date_time_offset.h"
#include "core/common/secure_random.h"
#include "server/access/directory.h"
#include "server/storage/store.h"

namespace tommerly::server {

// The devices the service knows: each holds a token that belongs to one account.
class Devices {
  public:
    Devices(Store& store, const Directory& directory) : _store(store), _directory(directory) {}

    struct IssueResult {
        std::optional<std::string> Token;  // the token text, to hand to the device; absent on refusal
        std::string Error;
    };
    // A new token for an account of the organisation, from the operating system's random source. Throws
    // StoreError when the store fails.
    IssueResult Issue(const std::string& accountId, const core::DateTimeOffset& now,
                      const core::RandomBytes& source = core::SecureRandomBytes);

    // The device behind an "Authorization" header value; absent for a missing, malformed or unknown token
    // and for a wrong secret. Throws StoreError when the store fails.
    std::optional<DeviceRecord> Identify(std::string_view authorization);

    // Revokes the token of an "Authorization" header value (signing out): afterwards no request with it is
    // identified. False, nothing changed, when Identify would not know it. Throws StoreError.
    bool Revoke(std::string_view authorization);

  private:
    Store& _store;
    const Directory& _directory;
};

}  // namespace tommerly::server
