#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/account/download_check.h"
#include "app/account/service_project.h"
#include "core/checking/published_migration.h"

namespace tommerly::engine {
class Platform;
}

namespace tommerly::app {

// The project packages downloaded to this device, one folder per project and version:
//   vezaraz/pakker/<safe project id>/<safe version>/      model.glb, elements.json, tilvalg.json, and
//                                                          liste.json (the service's list for them)
//   vezaraz/pakker/<safe project id>/<safe version>/migrering.json   the table its publication decided
//                                                          (alone in the folder of a version not downloaded)
//   vezaraz/pakker/<safe project id>/gjeldende.json       {"version":"…"}: the one that opens
// A new version is checked whole in memory first, written into "<safe version>.ny/", renamed into place
// and only then named in gjeldende.json, each step durable: a crash or a refused file at any point leaves
// the version that opened before as the one that opens. Older versions stay (verdicts keep theirs). Main
// thread only; nothing throws.
class PackageCache {
  public:
    static constexpr const char* Folder = "pakker";
    static constexpr const char* CurrentFile = "gjeldende.json";
    static constexpr const char* ListFile = "liste.json";

    explicit PackageCache(engine::Platform& platform) : _platform(platform) {}

    struct Cached {
        std::string Version;
        std::string FolderPath;  // holds the package's files
        PublishedPackage List;
    };
    // The version that opens for the project, when one is on the device and its files are there with the
    // sizes its list gives.
    std::optional<Cached> Current(const std::string& projectId) const;
    // Whether `version` is the one that opens already.
    bool IsCurrent(const std::string& projectId, const std::string& version) const;

    // Checks `files` (name → bytes, as downloaded) against `list` and, when every listed file is there with
    // its size and SHA-256, keeps them as the project's current version. Otherwise nothing changes on the
    // device and the check says which file is at fault.
    DownloadCheck Accept(const std::string& projectId, const PublishedPackage& list,
                         const std::map<std::string, std::string>& files);

    static constexpr const char* MigrationFile = "migrering.json";
    // Keeps the migration table of one of the project's versions; false when it could not be written.
    bool KeepMigration(const std::string& projectId, const core::PublishedMigration& table);
    std::optional<core::PublishedMigration> Migration(const std::string& projectId,
                                                      const std::string& version) const;
    // The kept tables from `version` back through the versions published before it, as far as they are
    // on the device, newest first.
    std::vector<core::PublishedMigration> Migrations(const std::string& projectId,
                                                     const std::string& version) const;

    std::string ProjectFolder(const std::string& projectId) const;
    // Removes every kept package and table (the person signing out); false after one error line.
    bool ForgetAll();

  private:
    engine::Platform& _platform;
};

}  // namespace tommerly::app
