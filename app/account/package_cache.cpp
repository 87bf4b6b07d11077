#include "app/account/package_cache.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>

#include "app/account/sha256_hex.h"
#include "app/storage/durable_file.h"
#include "app/storage/local_store.h"
#include "core/checking/published_migration_json.h"
#include "engine/platform/platform.h"

namespace tommerly::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* Tag = "[Tommerly] pakke: ";

json ListJson(const PublishedPackage& p) {
    json files = json::array();
    for (const PackageFileEntry& f : p.Files)
        files.push_back({{"name", f.Name}, {"size", f.Size}, {"sha256", f.Sha256}});
    return {{"version", p.Version}, {"publishedAt", p.PublishedAt}, {"files", files}};
}

std::optional<PublishedPackage> ListFrom(const std::string& text) {
    const json j = json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains("files") || !j["files"].is_array() || !j.contains("version") ||
        !j["version"].is_string())
        return std::nullopt;
    PublishedPackage p;
    p.Version = j["version"].get<std::string>();
    if (j.contains("publishedAt") && j["publishedAt"].is_string()) p.PublishedAt = j["publishedAt"];
    for (const json& f : j["files"]) {
        if (!f.is_object() || !f.contains("name") || !f["name"].is_string() || !f.contains("size") ||
            !f["size"].is_number_unsigned())
            return std::nullopt;
        p.Files.push_back({f["name"].get<std::string>(), f["size"].get<uint64_t>(),
                           f.contains("sha256") && f["sha256"].is_string() ? f["sha256"].get<std::string>()
                                                                           : std::string()});
    }
    return p;
}

}  // namespace

std::string PackageCache::ProjectFolder(const std::string& projectId) const {
    return (fs::path(LocalStore::Root(_platform)) / Folder / LocalStore::Safe(projectId)).string();
}

bool PackageCache::ForgetAll() {
    const fs::path all = fs::path(LocalStore::Root(_platform)) / Folder;
    std::error_code ec;
    fs::remove_all(all, ec);
    if (ec) {
        _platform.Log.Error(std::string(Tag) + "remove " + all.string() + ": " + ec.message());
        return false;
    }
    return true;
}

std::optional<PackageCache::Cached> PackageCache::Current(const std::string& projectId) const {
    const fs::path project = ProjectFolder(projectId);
    std::string text;
    const IoResult read = DurableFile::Read((project / CurrentFile).string(), text);
    if (read.NotFound) return std::nullopt;
    if (!read.Ok()) {
        _platform.Log.Error(std::string(Tag) + read.Error);
        return std::nullopt;
    }
    const json j = json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains("version") || !j["version"].is_string()) return std::nullopt;
    Cached c;
    c.Version = j["version"].get<std::string>();
    const fs::path folder = project / LocalStore::Safe(c.Version);
    c.FolderPath = folder.string();
    std::string listText;
    if (!DurableFile::Read((folder / ListFile).string(), listText).Ok()) return std::nullopt;
    auto list = ListFrom(listText);
    if (!list || list->Version != c.Version) return std::nullopt;
    // Sizes only: the bytes were hashed when they came, and a folder someone cut short opens no model.
    for (const PackageFileEntry& f : list->Files) {
        std::error_code ec;
        const auto size = fs::file_size(folder / f.Name, ec);
        if (ec || size != f.Size) {
            _platform.Log.Warning(std::string(Tag) + "the kept package " + c.Version + " of " + projectId +
                                  " lacks " + f.Name + " as it came");
            return std::nullopt;
        }
    }
    c.List = std::move(*list);
    return c;
}

bool PackageCache::IsCurrent(const std::string& projectId, const std::string& version) const {
    const auto c = Current(projectId);
    return c && c->Version == version;
}

DownloadCheck PackageCache::Accept(const std::string& projectId, const PublishedPackage& list,
                                   const std::map<std::string, std::string>& files) {
    using Fault = DownloadCheck::Fault;
    // Whole, in memory, before anything is written.
    for (const PackageFileEntry& f : list.Files) {
        const auto it = files.find(f.Name);
        if (it == files.end()) return {Fault::Missing, f.Name};
        if (it->second.size() != f.Size) return {Fault::WrongSize, f.Name};
        if (Sha256Hex(it->second) != f.Sha256) return {Fault::WrongHash, f.Name};
    }

    const fs::path project = ProjectFolder(projectId);
    const fs::path kept = project / LocalStore::Safe(list.Version);
    const fs::path staging = project / (LocalStore::Safe(list.Version) + ".ny");
    auto failed = [&](const std::string& file, const std::string& error) {
        _platform.Log.Error(std::string(Tag) + error);
        std::error_code ec;
        fs::remove_all(staging, ec);
        return DownloadCheck{Fault::NotStored, file};
    };
    std::error_code ec;
    // What an interrupted write left is not to be trusted.
    fs::remove_all(staging, ec);
    if (IoResult r = DurableFile::EnsureFolder(staging.string()); !r.Ok())
        return failed(list.Files[0].Name, r.Error);
    for (const PackageFileEntry& f : list.Files)
        if (IoResult r = DurableFile::Replace((staging / f.Name).string(), files.at(f.Name)); !r.Ok())
            return failed(f.Name, r.Error);
    if (IoResult r = DurableFile::Replace((staging / ListFile).string(), ListJson(list).dump()); !r.Ok())
        return failed(ListFile, r.Error);
    // The same version kept before (a repeated download) is replaced as a whole.
    fs::remove_all(kept, ec);
    if (std::rename(staging.c_str(), kept.c_str()) != 0)
        return failed(ListFile, "rename " + staging.string());
    if (IoResult r = DurableFile::EnsureFolder(project.string()); !r.Ok()) return failed(ListFile, r.Error);
    const json current = {{"version", list.Version}};
    if (IoResult r = DurableFile::Replace((project / CurrentFile).string(), current.dump()); !r.Ok())
        return failed(CurrentFile, r.Error);
    _platform.Log.Info(std::string(Tag) + projectId + " " + list.Version + " kept (" +
                       std::to_string(list.Files.size()) + " files checked)");
    return {};
}

bool PackageCache::KeepMigration(const std::string& projectId, const core::PublishedMigration& table) {
    const fs::path folder = fs::path(ProjectFolder(projectId)) / LocalStore::Safe(table.Version);
    IoResult r = DurableFile::EnsureFolder(folder.string());
    if (r.Ok())
        r = DurableFile::Replace((folder / MigrationFile).string(),
                                 core::PublishedMigrationJson::Write(table));
    if (!r.Ok()) _platform.Log.Error(std::string(Tag) + r.Error);
    return r.Ok();
}

std::optional<core::PublishedMigration> PackageCache::Migration(const std::string& projectId,
                                                                const std::string& version) const {
    const fs::path file = fs::path(ProjectFolder(projectId)) / LocalStore::Safe(version) / MigrationFile;
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::nullopt;
    std::string text;
    if (!DurableFile::Read(file.string(), text).Ok()) return std::nullopt;
    auto table = core::PublishedMigrationJson::Parse(text);
    // A table is only that version's own.
    if (!table || table->Version != version) return std::nullopt;
    return table;
}

std::vector<core::PublishedMigration> PackageCache::Migrations(const std::string& projectId,
                                                               const std::string& version) const {
    std::vector<core::PublishedMigration> out;
    std::set<std::string> seen;
    std::optional<std::string> at = version;
    while (at && seen.insert(*at).second) {
        auto table = Migration(projectId, *at);
        if (!table) break;
        at = table->From;
        out.push_back(std::move(*table));
    }
    return out;
}

}  // namespace tommerly::app
