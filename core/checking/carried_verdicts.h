#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/checking/carry.h"
#include "core/checking/observation_log.h"
#include "core/checking/published_migration.h"
#include "core/checking/verdict.h"
#include "core/org/mark.h"

namespace tommerly::core {

// An element's current observation as it stands on one model version.
struct CarriedVerdict {
    ObservationPtr Observation;  // the log's current one, whatever became of it
    Carry Outcome = Carry::Carried;
    std::optional<std::string> ReasonNo;  // absent when recorded on this version

    // Whether the observation's verdict still counts on the version.
    bool Counts() const { return Outcome == Carry::Carried || Outcome == Carry::CarriedTagged; }
    // The verdict that counts: None when it no longer does (the element waits for a new check).
    Verdict Current() const { return Counts() && Observation ? Observation->Verdict : Verdict::None; }
    core::Mark Mark() const;
};

// What the log's current element verdicts count for on `version`, from the migration tables of the
// versions published since each was recorded. A verdict recorded on `version` (or with no version, as
// before versions were kept) stands as it is. Otherwise the tables from its version up to `version` are
// applied in publication order: a row saying Avventer, Foreldet or Borte ends it, with the row's reason;
// Carried keeps it; CarriedTagged keeps it with the row's reason. A table that is not at hand, or one
// without a row for the verdict as the device holds it (recorded or changed after that table was made),
// leaves the verdict waiting for a new check: an approval is never carried onto a model nobody compared it
// with. Pure: the log is not changed.
class CarriedVerdicts {
  public:
    static std::map<int32_t, CarriedVerdict> On(const ObservationLog& log, std::string_view version,
                                                const std::vector<PublishedMigration>& tables);

    static std::string NotComparedNo(std::string_view recordedOn, std::string_view version);
};

}  // namespace tommerly::core
