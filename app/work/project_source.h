#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/org/firma.h"
#include "core/org/konto.h"
#include "core/org/project.h"

namespace tommerly::app {

// What the scene is built for when it is not the bundled demo project: a project of the service, the firm
// that owns it, the folder its downloaded package sits in and that package's model version, and the
// service's account of the person, signed in in place of a persona.
struct ProjectSource {
    std::shared_ptr<core::Project> Project;
    std::optional<core::Firma> Firma;
    std::string PackageFolder;
    std::string ModelVersion;
    core::KontoPtr Account;
};

}  // namespace tommerly::app
