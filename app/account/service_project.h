#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tommerly::app {

// One file of a published package as the service lists it.
struct PackageFileEntry {
    std::string Name;  // model.glb, elements.json or tilvalg.json, nothing else
    uint64_t Size = 0;
    std::string Sha256;  // 64 lower-case hexadecimal digits
};

// A project's published model version: what the device downloads and checks.
struct PublishedPackage {
    std::string Version;
    std::string PublishedAt;
    std::vector<PackageFileEntry> Files;

    const PackageFileEntry* File(const std::string& name) const;
};

// A draft version waiting to be published, shown to those who may publish it.
struct DraftInfo {
    std::string Version;
    std::string SummaryNo;
};

// One of the signed-in person's projects, as GET /v1/me/projects lists it.
struct ServiceProject {
    std::string Id;
    std::string Name;
    std::string Address;
    std::string FirmId;
    bool Leader = false;
    std::optional<PublishedPackage> Published;
    std::optional<DraftInfo> Draft;
};

}  // namespace tommerly::app
