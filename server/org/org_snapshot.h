#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/org/firma.h"
#include "core/org/konto.h"
#include "core/org/project.h"
#include "core/org/showcase.h"

namespace tommerly::server {

// One file of a model version's package as the service lists it.
struct PackageFileInfo {
    std::string Name;  // model.glb, elements.json or tilvalg.json
    int64_t Size = 0;
    std::string Sha256;  // lower-case hexadecimal
};

// The organisation as the database held it at one generation, in the core's types. Never changed once
// made: requests share it, and principals refer to its accounts and memberships.
struct OrgSnapshot {
    int64_t Generation = -1;
    std::vector<core::Firma> Firms;
    std::vector<core::KontoPtr> Accounts;
    std::vector<std::shared_ptr<core::Project>> Projects;  // with their members and versions
    std::vector<std::shared_ptr<core::Showcase>> Houses;
    std::map<std::string, std::string, std::less<>> HouseProject;  // show house id → project id
    // "<project>\n<version>" → the version's files, and the import's summary sentence.
    std::map<std::string, std::vector<PackageFileInfo>, std::less<>> Files;
    std::map<std::string, std::string, std::less<>> Summaries;

    static std::string VersionKey(std::string_view project, std::string_view version) {
        return std::string(project) + "\n" + std::string(version);
    }
    const core::Firma* Firm(std::string_view idOrOrgNr) const {
        for (const auto& f : Firms)
            if (f.Id == idOrOrgNr || f.OrgNr == idOrOrgNr) return &f;
        return nullptr;
    }
    core::KontoPtr Account(std::string_view id) const {
        for (const auto& k : Accounts)
            if (k->Id == id) return k;
        return nullptr;
    }
    std::shared_ptr<core::Project> Project(std::string_view id) const {
        for (const auto& p : Projects)
            if (p->Id == id) return p;
        return nullptr;
    }
    std::shared_ptr<core::Showcase> House(std::string_view id) const {
        for (const auto& h : Houses)
            if (h->Id == id) return h;
        return nullptr;
    }
    // The firm's main account (role Business), or nullptr.
    core::KontoPtr MainAccount(std::string_view firmId) const {
        for (const auto& k : Accounts)
            if (k->ErHovedkonto() && k->FirmaId == firmId) return k;
        return nullptr;
    }
};

}  // namespace tommerly::server
