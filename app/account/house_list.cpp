#include "app/account/house_list.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/storage/durable_file.h"
#include "app/storage/local_store.h"
#include "engine/platform/platform.h"

namespace tommerly::app {
namespace {

using nlohmann::json;

std::string Str(const json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

}  // namespace

std::string HouseList::FilePath(const engine::Platform& platform) {
    return (std::filesystem::path(LocalStore::Root(platform)) / FileName).string();
}

std::optional<HouseList::Listed> HouseList::Parse(const std::string& body) {
    const json j = json::parse(body, nullptr, false);
    if (!j.is_object() || !j.contains("showhouses") || !j["showhouses"].is_array()) return std::nullopt;
    Listed out;
    out.MayShare = j.contains("mayShare") && j["mayShare"].is_boolean() && j["mayShare"].get<bool>();
    for (const json& h : j["showhouses"]) {
        ServiceHouse s;
        s.Id = Str(h, "id");
        if (s.Id.empty()) continue;
        s.Name = Str(h, "name");
        s.Address = Str(h, "address");
        s.ProjectId = Str(h, "projectId");
        if (const std::string v = Str(h, "version"); !v.empty()) s.Version = v;
        out.Houses.push_back(std::move(s));
    }
    return out;
}

bool HouseList::Keep(engine::Platform& platform, const std::string& body) {
    IoResult r = DurableFile::EnsureFolder(LocalStore::Root(platform));
    if (r.Ok()) r = DurableFile::Replace(FilePath(platform), body);
    if (!r.Ok()) platform.Log.Error("[Tommerly] visningshus: " + r.Error);
    return r.Ok();
}

std::optional<HouseList::Listed> HouseList::Cached(engine::Platform& platform) {
    std::string text;
    const IoResult read = DurableFile::Read(FilePath(platform), text);
    if (read.NotFound) return std::nullopt;
    if (!read.Ok()) {
        platform.Log.Error("[Tommerly] visningshus: " + read.Error);
        return std::nullopt;
    }
    auto list = Parse(text);
    if (!list) platform.Log.Error("[Tommerly] visningshus: " + FilePath(platform) + " is not a house list");
    return list;
}

}  // namespace tommerly::app
