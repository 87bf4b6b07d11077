#pragma once

#include <optional>
#include <string>

#include "app/sync/sync_settings.h"

namespace tommerly::engine {
class Platform;
}

namespace tommerly::app {

// The person signed in on this device by an invitation code: the service that signed them in, the device
// token it gave, and who they are there. Kept in the data folder as vezaraz/konto.json, readable by this
// user alone (0600 on the desktop), written whole or not at all. The token is a secret: it is never
// written to the log, and it goes only to the service that gave it.
struct DeviceAccount {
    std::string Url;  // the service, as SyncSettings has it (no trailing "/")
    std::string Token;
    std::string AccountId;
    std::string Name;
    std::string FirmId;
    std::string FirmName;
    std::string Role;  // "leader" or "worker"

    static constexpr const char* FileName = "konto.json";
    static std::string FilePath(const engine::Platform& platform);

    bool IsLeader() const { return Role == "leader"; }
    SyncSettings Sync() const { return {Url, Token}; }

    // The sign-in answer of `url` (POST /v1/signin, 200) as an account; absent when it lacks a token or an
    // account id.
    static std::optional<DeviceAccount> FromSignIn(std::string url, const std::string& body);
    // The stored account; absent when there is none, or (after one error line naming the file) when it
    // cannot be read.
    static std::optional<DeviceAccount> Load(engine::Platform& platform);
    // Writes the file (0600); false after one error line. The line never holds the token.
    bool Save(engine::Platform& platform) const;
    // Removes the file for good, its folder flushed (signing out); false after one error line.
    static bool Forget(engine::Platform& platform);
};

}  // namespace tommerly::app
