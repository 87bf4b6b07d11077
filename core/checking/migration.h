#pragma once

#include <vector>

#include "core/checking/datum_check_result.h"
#include "core/checking/migration_row.h"
#include "core/checking/observation_log.h"
#include "core/model/element.h"
#include "core/model/element_index.h"

namespace tommerly::core {

// Decides, element by element, what a new model version does to the current verdicts. A proposal only: the
// log is not changed.
class Migration {
  public:
    static constexpr double SameMm = 5;    // a move up to this is the same place
    static constexpr double StaleMm = 30;  // beyond this an approval is stale
    static constexpr double UnchangedMm = 1;

    // One row per current element verdict (None excluded) of an element of the published model, in
    // CurrentAll order.
    static std::vector<MigrationRow> Plan(const ObservationLog& log, const ElementIndex& before,
                                          const ElementIndex& after);
    // A median shift above 500 mm almost always means the file was exported with another origin.
    static DatumCheckResult DatumCheck(const ElementIndex& before, const ElementIndex& after);
    static std::string Summary(const std::vector<MigrationRow>& rows);
    // What happens to the verdict, as the summary counts it: "beholdt", "beholdt og merket", "til ny
    // kontroll", "foreldet", "borte i ny versjon"; empty for a value without a name.
    static std::string_view CarryNo(Carry c);

    // Euclidean distance of two centre points; the largest finite double when either has fewer than three
    // values, so that anything without a position counts as moved beyond every threshold.
    static double Distance(const std::vector<double>& a, const std::vector<double>& b);
    // Missing dimensions count as resized; otherwise any dimension (over the shorter list) changed by more
    // than 1 mm.
    static bool Resized(const Element& a, const Element& b);
};

}  // namespace tommerly::core
