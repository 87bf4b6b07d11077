#include "core/checking/carried_verdicts.h"

namespace tommerly::core {
namespace {

const PublishedMigration* TableOf(const std::vector<PublishedMigration>& tables, std::string_view version) {
    for (const auto& t : tables)
        if (t.Version == version) return &t;
    return nullptr;
}

// The tables from the one published right after `recordedOn` up to `version`, oldest first; absent when the
// chain back from `version` breaks (a table not at hand) or never reaches `recordedOn`.
std::optional<std::vector<const PublishedMigration*>> Steps(const std::vector<PublishedMigration>& tables,
                                                            std::string_view recordedOn,
                                                            std::string_view version) {
    std::vector<const PublishedMigration*> back;
    std::string at(version);
    // Each version is visited once, so a table naming itself or a loop cannot hold the walk.
    while (back.size() <= tables.size()) {
        const PublishedMigration* t = TableOf(tables, at);
        if (!t || !t->From) return std::nullopt;
        back.push_back(t);
        if (*t->From == recordedOn) return std::vector<const PublishedMigration*>(back.rbegin(), back.rend());
        at = *t->From;
    }
    return std::nullopt;
}

const MigrationRow* RowFor(const PublishedMigration& t, const Observation& o) {
    for (const auto& r : t.Rows)
        if (r.ElementId == o.ElementId && r.Was == o.Verdict) return &r;
    return nullptr;
}

CarriedVerdict CarryOne(const ObservationPtr& o, std::string_view version,
                        const std::vector<PublishedMigration>& tables) {
    CarriedVerdict c;
    c.Observation = o;
    if (!o->ModelVersion || *o->ModelVersion == version || o->Verdict == Verdict::None) return c;
    const auto steps = Steps(tables, *o->ModelVersion, version);
    if (!steps) {
        c.Outcome = Carry::Avventer;
        c.ReasonNo = CarriedVerdicts::NotComparedNo(*o->ModelVersion, version);
        return c;
    }
    for (const PublishedMigration* t : *steps) {
        const MigrationRow* row = RowFor(*t, *o);
        if (!row) {
            c.Outcome = Carry::Avventer;
            c.ReasonNo = CarriedVerdicts::NotComparedNo(*o->ModelVersion, t->Version);
            return c;
        }
        const bool ends = row->Outcome != Carry::Carried && row->Outcome != Carry::CarriedTagged;
        // A move noted once stays noted through later unchanged versions.
        if (ends || row->Outcome == Carry::CarriedTagged || c.Outcome != Carry::CarriedTagged) {
            c.Outcome = row->Outcome;
            c.ReasonNo = row->ReasonNo;
        }
        if (ends) return c;
    }
    return c;
}

}  // namespace

core::Mark CarriedVerdict::Mark() const {
    const Verdict v = Current();
    return v == Verdict::None ? Mark::Ukjent : v == Verdict::Avvik ? Mark::Avvik : Mark::Godkjent;
}

std::map<int32_t, CarriedVerdict> CarriedVerdicts::On(const ObservationLog& log, std::string_view version,
                                                      const std::vector<PublishedMigration>& tables) {
    std::map<int32_t, CarriedVerdict> out;
    for (const auto& o : log.CurrentAll())
        out.emplace(o->ElementId, CarryOne(o, version, tables));
    return out;
}

std::string CarriedVerdicts::NotComparedNo(std::string_view recordedOn, std::string_view version) {
    return "Registrert på versjon " + std::string(recordedOn) + " og ikke sammenlignet med versjon " +
           std::string(version) + " — må kontrolleres på nytt.";
}

}  // namespace tommerly::core
