#include "app/account/device_account.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "app/storage/durable_file.h"
#include "app/storage/local_store.h"
#include "engine/platform/platform.h"

namespace tommerly::app {
namespace {

using nlohmann::json;

constexpr const char* Tag = "[Tommerly] konto: ";

std::string Str(const json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

std::optional<DeviceAccount> From(const json& j, std::string url) {
    DeviceAccount a;
    a.Url = std::move(url);
    while (a.Url.ends_with('/'))
        a.Url.pop_back();
    a.Token = Str(j, "token");
    a.AccountId = Str(j, "accountId");
    a.Name = Str(j, "name");
    a.FirmId = Str(j, "firmId");
    a.FirmName = Str(j, "firmName");
    a.Role = Str(j, "role");
    // A token that could not travel in a header line is no token.
    if (a.Token.empty() || a.Token.find_first_of(" \r\n") != std::string::npos || a.AccountId.empty())
        return std::nullopt;
    return a;
}

}  // namespace

std::string DeviceAccount::FilePath(const engine::Platform& platform) {
    return (std::filesystem::path(LocalStore::Root(platform)) / FileName).string();
}

std::optional<DeviceAccount> DeviceAccount::FromSignIn(std::string url, const std::string& body) {
    return From(json::parse(body, nullptr, false), std::move(url));
}

std::optional<DeviceAccount> DeviceAccount::Load(engine::Platform& platform) {
    std::string text;
    const IoResult read = DurableFile::Read(FilePath(platform), text);
    if (read.NotFound) return std::nullopt;
    if (!read.Ok()) {
        platform.Log.Error(std::string(Tag) + read.Error);
        return std::nullopt;
    }
    const json j = json::parse(text, nullptr, false);
    auto a = From(j, Str(j, "url"));
    if (!a) platform.Log.Error(std::string(Tag) + FilePath(platform) + " holds no usable sign-in");
    return a;
}

bool DeviceAccount::Save(engine::Platform& platform) const {
    const json j = {{"url", Url},   {"token", Token},   {"accountId", AccountId},
                    {"name", Name}, {"firmId", FirmId}, {"firmName", FirmName},
                    {"role", Role}};
    if (IoResult r = DurableFile::EnsureFolder(LocalStore::Root(platform)); !r.Ok()) {
        platform.Log.Error(std::string(Tag) + r.Error);
        return false;
    }
    if (IoResult r = DurableFile::Replace(FilePath(platform), j.dump(), 0600); !r.Ok()) {
        platform.Log.Error(std::string(Tag) + r.Error);
        return false;
    }
    return true;
}

bool DeviceAccount::Forget(engine::Platform& platform) {
    if (IoResult r = DurableFile::Remove(FilePath(platform)); !r.Ok()) {
        platform.Log.Error(std::string(Tag) + r.Error);
        return false;
    }
    return true;
}

}  // namespace tommerly::app
