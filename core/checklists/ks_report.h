#pragma once

#include <string>
#include <vector>

#include "core/checklists/ks_line.h"
#include "core/common/date_time_offset.h"

namespace tommerly::core {

// A self-inspection (KS) record: one line per checklist point, and what keeps it from being complete. A
// snapshot made on demand.
struct KsReport {
    std::string ProjectId;
    std::string ProjectNameNo;
    std::string AddressNo;
    std::string BusinessNameNo;
    std::string ModelVersion;
    DateTimeOffset GeneratedAt;
    std::string GeneratedBy;
    std::vector<KsLine> Lines;  // in checklist order
    std::vector<std::string> GapsNo;

    std::vector<const KsLine*> Answered() const;
    std::vector<const KsLine*> Deviations() const;
    std::vector<const KsLine*> MissingPhotos() const;
    // At least one line, every line answered (not relevant counts) and no required photo missing.
    bool Complete() const;
};

}  // namespace tommerly::core
