#include "app/account/project_list.h"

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

bool Hex64(const std::string& s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool PackageName(const std::string& n) {
    return n == "model.glb" || n == "elements.json" || n == "tilvalg.json";
}

std::optional<PublishedPackage> Package(const json& p) {
    if (!p.is_object()) return std::nullopt;
    PublishedPackage out;
    out.Version = Str(p, "version");
    out.PublishedAt = Str(p, "publishedAt");
    if (out.Version.empty() || !p.contains("files") || !p["files"].is_array()) return std::nullopt;
    for (const json& f : p["files"]) {
        PackageFileEntry e;
        e.Name = Str(f, "name");
        e.Sha256 = Str(f, "sha256");
        if (!PackageName(e.Name) || !Hex64(e.Sha256) || out.File(e.Name)) return std::nullopt;
        if (!f.contains("size") || !f["size"].is_number_unsigned()) return std::nullopt;
        e.Size = f["size"].get<uint64_t>();
        out.Files.push_back(std::move(e));
    }
    if (!out.File("model.glb") || !out.File("elements.json")) return std::nullopt;
    return out;
}

}  // namespace

const PackageFileEntry* PublishedPackage::File(const std::string& name) const {
    for (const PackageFileEntry& f : Files)
        if (f.Name == name) return &f;
    return nullptr;
}

std::string ProjectList::FilePath(const engine::Platform& platform) {
    return (std::filesystem::path(LocalStore::Root(platform)) / FileName).string();
}

std::optional<std::vector<ServiceProject>> ProjectList::Parse(const std::string& body) {
    const json j = json::parse(body, nullptr, false);
    if (!j.is_object() || !j.contains("projects") || !j["projects"].is_array()) return std::nullopt;
    std::vector<ServiceProject> out;
    for (const json& p : j["projects"]) {
        ServiceProject s;
        s.Id = Str(p, "id");
        if (s.Id.empty()) continue;
        s.Name = Str(p, "name");
        s.Address = Str(p, "address");
        s.FirmId = Str(p, "firmId");
        s.Leader = p.contains("leader") && p["leader"].is_boolean() && p["leader"].get<bool>();
        if (p.contains("published")) s.Published = Package(p["published"]);
        if (p.contains("draft") && p["draft"].is_object() && !Str(p["draft"], "version").empty())
            s.Draft = DraftInfo{Str(p["draft"], "version"), Str(p["draft"], "summary")};
        out.push_back(std::move(s));
    }
    return out;
}

std::optional<PublishedPackage> ProjectList::ParsePackage(const std::string& text) {
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return Package(j);
}

bool ProjectList::Keep(engine::Platform& platform, const std::string& body) {
    IoResult r = DurableFile::EnsureFolder(LocalStore::Root(platform));
    if (r.Ok()) r = DurableFile::Replace(FilePath(platform), body);
    if (!r.Ok()) platform.Log.Error("[Tommerly] prosjekter: " + r.Error);
    return r.Ok();
}

bool ProjectList::Forget(engine::Platform& platform) {
    const IoResult r = DurableFile::Remove(FilePath(platform));
    if (!r.Ok()) platform.Log.Error("[Tommerly] prosjekter: " + r.Error);
    return r.Ok();
}

std::optional<std::vector<ServiceProject>> ProjectList::Cached(engine::Platform& platform) {
    std::string text;
    const IoResult read = DurableFile::Read(FilePath(platform), text);
    if (read.NotFound) return std::nullopt;
    if (!read.Ok()) {
        platform.Log.Error("[Tommerly] prosjekter: " + read.Error);
        return std::nullopt;
    }
    auto list = Parse(text);
    if (!list) platform.Log.Error("[Tommerly] prosjekter: " + FilePath(platform) + " is not a project list");
    return list;
}

}  // namespace tommerly::app
