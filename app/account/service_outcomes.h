#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/account/service_project.h"
#include "core/checking/migration_row.h"

namespace tommerly::app {

// A single-use guest link the service issued for a show house, or why not.
struct GuestLinkOutcome {
    std::string HouseId;
    std::optional<std::string> Link;  // the address the customer opens: …/#gjest=CODE
    std::string Code;
    std::string ExpiresAt;
    std::optional<std::string> RefusalNo;
};

// What redeeming a guest link gave: the show house as a guest sees it (its options with their guest prices;
// the service never sends a purchase price or a deviation), or the reason it was refused.
struct GuestVisitOutcome {
    struct Option {
        std::string Id;
        std::string Name;
        std::optional<std::string> PriceNo;
    };
    std::string Token;  // the guest session's, for the house's model files
    std::string HouseId;
    std::string Name;
    std::string ProjectId;
    std::string Version;
    // The model files of that version as the service lists them (model.glb and elements.json); absent when
    // the house's project has no published version or the list is not one the device can check against.
    std::optional<PublishedPackage> Model;
    std::string ExpiresAt;
    std::vector<Option> Options;
    std::optional<std::string> RefusalNo;
};

// A project's draft model version as its leader reviews it before publishing.
struct DraftOutcome {
    std::string ProjectId;
    std::string Version;
    std::string SummaryNo;
    bool DatumOk = true;
    std::string DatumNo;
    // The migration table, row by row as the service planned it; a row it sent without an element id is
    // left out.
    std::vector<core::MigrationRow> Rows;
    std::optional<std::string> RefusalNo;
};

// What asking to publish came to: the version published and its sentence, or the reason it was not.
struct PublishOutcome {
    std::string ProjectId;
    std::string Version;
    std::string SummaryNo;
    std::optional<std::string> RefusalNo;
};

}  // namespace tommerly::app
