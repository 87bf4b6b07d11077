#include "core/checking/migration.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/common/invariant_number.h"

namespace tommerly::core {
namespace {

bool HasPosition(const Element& e) {
    return e.CentreMm.size() >= 3;
}

// A distance in whole millimetres ("{0:F0}": ties away from zero on the exact value); digits only, so the
// same in every culture.
std::string WholeMm(double mm) {
    return InvariantNumber::Fixed(mm, 0);
}

// The rules run in a fixed order: gone, resized, deviation, then distance. The first match sets
// both outcome and reason.
MigrationRow Decide(const Observation& o, const Element& old, const Element* now) {
    MigrationRow row;
    row.ElementId = o.ElementId;
    row.ElementName = old.Name.empty() ? old.Node : old.Name;
    row.Was = o.Verdict;
    row.DecidedBy = "regel";
    // A gone element has nothing to measure against, so MovedMm stays 0 and Resized false.
    if (!now) {
        row.Outcome = Carry::Borte;
        row.ReasonNo = "Elementet finnes ikke i den nye modellen.";
        return row;
    }
    row.MovedMm = Migration::Distance(old.CentreMm, now->CentreMm);
    row.Resized = Migration::Resized(old, *now);
    // Without a position the distance is the largest double; say so rather than spell it out.
    const bool positioned = HasPosition(old) && HasPosition(*now);
    const bool avvik = o.Verdict == Verdict::Avvik;
    // Size comes before distance, so a resized element loses its approval even if it has not
    // moved; an Avvik waits for a new check instead.
    if (row.Resized) {
        row.Outcome = avvik ? Carry::Avventer : Carry::Foreldet;
        row.ReasonNo = "Målene er endret.";
    } else if (avvik) {
        // A deviation is never dropped by a move; the move is noted.
        row.Outcome = Carry::Carried;
        if (row.MovedMm <= Migration::SameMm)
            row.ReasonNo = "Avvik beholdt.";
        else if (positioned)
            row.ReasonNo = "Avvik beholdt; elementet er flyttet " + WholeMm(row.MovedMm) + " mm.";
        else
            row.ReasonNo = "Avvik beholdt; elementet mangler posisjon.";
    } else if (row.MovedMm <= Migration::UnchangedMm) {
        row.Outcome = Carry::Carried;
        row.ReasonNo = "Uendret.";
    } else if (row.MovedMm <= Migration::SameMm) {
        // The limits are inclusive: centres (0, 0, 0) and (3, 4, 0) are 5 mm apart and end here.
        // At 5.2 mm the outcome is Avventer, though the rounded text also says 5 mm.
        row.Outcome = Carry::CarriedTagged;
        row.ReasonNo = "Flyttet " + WholeMm(row.MovedMm) + " mm — beholdt, men merket.";
    } else if (row.MovedMm <= Migration::StaleMm) {
        row.Outcome = Carry::Avventer;
        row.ReasonNo = "Flyttet " + WholeMm(row.MovedMm) + " mm — må kontrolleres på nytt.";
    } else {
        // Elements without a position also end here, since the largest double exceeds StaleMm.
        row.Outcome = Carry::Foreldet;
        row.ReasonNo = positioned ? "Flyttet " + WholeMm(row.MovedMm) + " mm — godkjenningen er foreldet."
                                  : "Posisjonen mangler — godkjenningen er foreldet.";
    }
    return row;
}

}  // namespace

std::vector<MigrationRow> Migration::Plan(const ObservationLog& log, const ElementIndex& before,
                                          const ElementIndex& after) {
    std::vector<MigrationRow> rows;
    for (const auto& o : log.CurrentAll()) {
        // Only the latest verdict counts, so a None recorded after an approval leaves the element
        // without a row.
        if (o->Verdict == Verdict::None) continue;
        const ElementPtr old = before.ById(o->ElementId);
        if (!old) continue;  // never part of the published model
        const ElementPtr now = after.ById(o->ElementId);
        rows.push_back(Decide(*o, *old, now.get()));
    }
    return rows;
}

DatumCheckResult Migration::DatumCheck(const ElementIndex& before, const ElementIndex& after) {
    std::vector<double> shifts;
    for (const auto& old : before.All()) {
        const ElementPtr now = after.ById(old->Id);
        if (now && HasPosition(*old) && HasPosition(*now))
            shifts.push_back(Distance(old->CentreMm, now->CentreMm));
    }
    // Returning here keeps the median lookup below from reading an empty vector.
    if (shifts.empty()) return {false, 0, "Ingen felles elementer — modellene hører ikke sammen."};
    // The median, the upper middle one for an even count: a few real moves do not trip the check.
    std::sort(shifts.begin(), shifts.end());
    // Shifts of 0, 0, 600 and 700 pick index 2, giving 600, which fails; a median of exactly 500
    // passes.
    const double median = shifts[shifts.size() / 2];
    if (median > 500)
        return {false, median,
                "Hele modellen ser ut til å ha flyttet seg " + WholeMm(median) +
                    " mm. Det er nesten alltid et nullpunktsskifte, ikke at bygget er flyttet. Rett opp "
                    "nullpunktet før versjonen publiseres."};
    return {true, median, std::nullopt};
}

std::string Migration::Summary(const std::vector<MigrationRow>& rows) {
    if (rows.empty()) return "Ingen registreringer å flytte over.";
    std::array<int, 5> counts{};
    for (const auto& r : rows) {
        const auto i = static_cast<size_t>(r.Outcome);
        if (i < counts.size()) ++counts[i];
    }
    std::string out;
    for (size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] == 0) continue;
        if (!out.empty()) out += ", ";
        out += std::to_string(counts[i]) + " " + std::string(CarryNo(static_cast<Carry>(i)));
    }
    return out + ".";
}

std::string_view Migration::CarryNo(Carry c) {
    static constexpr std::string_view Labels[] = {"beholdt", "beholdt og merket", "til ny kontroll",
                                                  "foreldet", "borte i ny versjon"};
    const auto i = static_cast<size_t>(c);
    return i < std::size(Labels) ? Labels[i] : std::string_view();
}

double Migration::Distance(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() < 3 || b.size() < 3) return std::numeric_limits<double>::max();
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool Migration::Resized(const Element& a, const Element& b) {
    // A dimension going from 100 to 101 mm is unchanged; 102 mm is resized.
    return ObservationLog::Resized(a, b, UnchangedMm);
}

}  // namespace tommerly::core
