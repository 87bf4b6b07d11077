#include "app/sync/sync_settings.h"

#include <filesystem>

#include "app/account/device_account.h"
#include "app/storage/durable_file.h"
#include "app/storage/local_store.h"
#include "core/storage/ndjson.h"
#include "engine/platform/platform.h"

namespace tommerly::app {
namespace {

// Checks form alone, without contacting the service. The token ends up in an HTTP header, where a
// space or line break would not belong.
bool Plausible(const SyncSettings& s) {
    const bool scheme = s.Url.starts_with("http://") || s.Url.starts_with("https://");
    return scheme && !s.Token.empty() && s.Token.find_first_of(" \r\n") == std::string::npos;
}

}  // namespace

std::string SyncSettings::FilePath(const engine::Platform& platform) {
    return (std::filesystem::path(LocalStore::Root(platform)) / FileName).string();
}

std::optional<SyncSettings> SyncSettings::Resolve(engine::Platform& platform,
                                                  const std::optional<std::string>& url,
                                                  const std::optional<std::string>& token) {
    SyncSettings s;
    if (url && !token) {
        // The address alone: the token this device was given at sign-in, and only when that service is
        // the one named, so that the token never travels to another.
        std::string wanted = *url;
        while (wanted.ends_with('/'))
            wanted.pop_back();
        const auto account = DeviceAccount::Load(platform);
        if (!account) {
            platform.Log.Info("[Tommerly] sync: not signed in at " + wanted +
                              "; sign in with an invitation code");
            return std::nullopt;
        }
        if (account->Url != wanted) {
            platform.Log.Error("[Tommerly] sync: this device is signed in at " + account->Url + ", not at " +
                               wanted + "; nothing is sent");
            return std::nullopt;
        }
        s = account->Sync();
    } else if (url || token) {
        if (!url || !token) {
            platform.Log.Error("[Tommerly] sync: --token needs --sync; nothing is sent");
            return std::nullopt;
        }
        s = {*url, *token};
    } else if (!std::filesystem::exists(FilePath(platform))) {
        // No settings file: the device's sign-in, if there is one.
        const auto account = DeviceAccount::Load(platform);
        if (!account) return std::nullopt;
        s = account->Sync();
    } else {
        std::string text;
        const IoResult read = DurableFile::Read(FilePath(platform), text);
        if (read.NotFound) return std::nullopt;
        if (!read.Ok()) {
            platform.Log.Error("[Tommerly] sync: " + read.Error);
            return std::nullopt;
        }
        const auto flat = core::Ndjson::ReadFlat(text);
        if (!flat) {
            platform.Log.Error("[Tommerly] sync: " + FilePath(platform) + " is not a flat JSON object");
            return std::nullopt;
        }
        s = {core::Ndjson::Get(*flat, "url").value_or(""), core::Ndjson::Get(*flat, "token").value_or("")};
    }
    while (s.Url.ends_with('/'))
        s.Url.pop_back();
    if (!Plausible(s)) {
        // The token is a secret: the line names the address only.
        platform.Log.Error("[Tommerly] sync: the service address \"" + s.Url +
                           "\" or the token is not usable; nothing is sent");
        return std::nullopt;
    }
    return s;
}

}  // namespace tommerly::app
