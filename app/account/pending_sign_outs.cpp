#include "app/account/pending_sign_outs.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/storage/durable_file.h"
#include "app/storage/local_store.h"
#include "engine/platform/platform.h"

namespace tommerly::app {
namespace {

using nlohmann::json;

constexpr const char* Tag = "[Tommerly] utlogging: ";

std::string Str(const json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

bool Write(engine::Platform& platform, const std::vector<PendingSignOut>& all) {
    const std::string path = PendingSignOuts::FilePath(platform);
    if (all.empty()) {
        if (IoResult r = DurableFile::Remove(path); !r.Ok()) {
            platform.Log.Error(std::string(Tag) + r.Error);
            return false;
        }
        return true;
    }
    json list = json::array();
    for (const PendingSignOut& s : all)
        list.push_back({{"url", s.Url}, {"token", s.Token}, {"accountId", s.AccountId}});
    if (IoResult r = DurableFile::EnsureFolder(LocalStore::Root(platform)); !r.Ok()) {
        platform.Log.Error(std::string(Tag) + r.Error);
        return false;
    }
    if (IoResult r = DurableFile::Replace(path, json{{"signOuts", list}}.dump(), 0600); !r.Ok()) {
        platform.Log.Error(std::string(Tag) + r.Error);
        return false;
    }
    return true;
}

}  // namespace

std::string PendingSignOuts::FilePath(const engine::Platform& platform) {
    return (std::filesystem::path(LocalStore::Root(platform)) / FileName).string();
}

std::vector<PendingSignOut> PendingSignOuts::Load(engine::Platform& platform) {
    std::string text;
    const IoResult read = DurableFile::Read(FilePath(platform), text);
    if (read.NotFound) return {};
    if (!read.Ok()) {
        platform.Log.Error(std::string(Tag) + read.Error);
        return {};
    }
    const json j = json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains("signOuts") || !j["signOuts"].is_array()) {
        platform.Log.Error(std::string(Tag) + FilePath(platform) + " holds no readable list");
        return {};
    }
    std::vector<PendingSignOut> all;
    for (const json& e : j["signOuts"]) {
        PendingSignOut s{Str(e, "url"), Str(e, "token"), Str(e, "accountId")};
        // A token that could not travel in a header line is no token.
        if (s.Url.empty() || s.Token.empty() || s.Token.find_first_of(" \r\n") != std::string::npos) continue;
        all.push_back(std::move(s));
    }
    return all;
}

bool PendingSignOuts::Add(engine::Platform& platform, const PendingSignOut& signOut) {
    std::vector<PendingSignOut> all = Load(platform);
    if (std::any_of(all.begin(), all.end(),
                    [&](const PendingSignOut& s) { return s.Token == signOut.Token; }))
        return true;
    all.push_back(signOut);
    return Write(platform, all);
}

bool PendingSignOuts::Remove(engine::Platform& platform, const std::string& token) {
    std::vector<PendingSignOut> all = Load(platform);
    // The browser build's library has no range algorithms yet.
    const auto gone =
        std::remove_if(all.begin(), all.end(), [&](const PendingSignOut& s) { return s.Token == token; });
    if (gone == all.end()) return true;
    all.erase(gone, all.end());
    return Write(platform, all);
}

}  // namespace tommerly::app
