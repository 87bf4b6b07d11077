#pragma once

#include <optional>
#include <string>

namespace tommerly::engine {
class Platform;
}

namespace tommerly::app {

// Where the app's outbox goes: the sync service's address and this device's token. Given on the command
// line (--sync URL --token T) or kept in the data folder as vezaraz/sync.json, {"url":"…","token":"…"}.
// Without either the app keeps everything on the device.
struct SyncSettings {
    std::string Url;  // http:// or https://, host and port, nothing after
    std::string Token;

    static constexpr const char* FileName = "sync.json";

    // The command line's pair when given; the address alone with the token this device was given when it
    // signed in there (DeviceAccount); else the file's, else the device's sign-in; absent when none is
    // there. A token without an address, an address this device is signed in elsewhere than, or an
    // unreadable file is one error line in the log and gives nothing, so the app stays on the device.
    static std::optional<SyncSettings> Resolve(engine::Platform& platform,
                                               const std::optional<std::string>& url,
                                               const std::optional<std::string>& token);
    static std::string FilePath(const engine::Platform& platform);
};

}  // namespace tommerly::app
