#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/checking/published_migration.h"
#include "core/org/firma.h"
#include "core/org/konto.h"
#include "core/org/project.h"

namespace tommerly::app {

// What the scene is built for when it is not the bundled demo project: a project of the service, the firm
// that owns it, the folder its downloaded package sits in and that package's model version, and the
// service's account of the person, signed in in place of a persona; the migration tables on the device from
// that version back, by which verdicts recorded on earlier versions count on it.
struct ProjectSource {
    std::shared_ptr<core::Project> Project;
    std::optional<core::Firma> Firma;
    std::string PackageFolder;
    std::string ModelVersion;
    core::KontoPtr Account;
    std::vector<core::PublishedMigration> Migrations;
};

}  // namespace tommerly::app
