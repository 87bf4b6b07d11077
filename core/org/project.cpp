/*
 * Keeps a project's rules for staffing, its foreman, its model versions and the arrival summary.
 * AddMember, AppointBas and Publish check rights first and change records only when every check
 * has passed, answering with an outcome and a Norwegian text. A version enters through ImportDraft
 * and becomes current through Publish, which returns the migration report with NotReviewed until
 * it is called with reportReviewed set. ElementMarks and ArrivalSummaryNo only read the log.
 */
#include "core/org/project.h"

#include <stdexcept>
#include <unordered_map>

#include "core/checking/migration.h"
#include "core/org/access.h"
#include "core/org/principal.h"

namespace tommerly::core {

// With equal publication times the later entry in Versions wins, because of the >=. The pointer
// refers into Versions, so fetch it again after the list changes.
const ModelVersion* Project::Published() const {
    const ModelVersion* latest = nullptr;
    for (const auto& v : Versions)
        if (!v.IsDraft && (!latest || v.PublishedAt >= latest->PublishedAt)) latest = &v;
    return latest;
}

// Takes the first draft in list order, so with several imported the earliest is the one Publish
// works on.
ModelVersion* Project::Draft() {
    for (auto& v : Versions)
        if (v.IsDraft) return &v;
    return nullptr;
}

const ModelVersion* Project::Draft() const {
    // The non-const overload modifies nothing, and its result becomes a pointer to const again on
    // return.
    return const_cast<Project*>(this)->Draft();
}

// Ignores time and returns the first match, which can be an ended membership even when a newer
// active one follows it. Use ActiveMemberOf where the person must be on the project now.
PaaProsjektPtr Project::MemberOf(std::string_view kontoId) const {
    for (const auto& m : Members)
        if (m && m->KontoId == kontoId) return m;
    return nullptr;
}

PaaProsjektPtr Project::ActiveMemberOf(std::string_view kontoId, const DateTimeOffset& now) const {
    for (const auto& m : Members)
        if (m && m->KontoId == kontoId && m->ActiveAt(now)) return m;
    return nullptr;
}

// The flag alone is not enough: when a foreman's membership ends, the project has no foreman until
// one is appointed.
PaaProsjektPtr Project::Bas(const DateTimeOffset& now) const {
    for (const auto& m : Members)
        if (m && m->ErBas && m->ActiveAt(now)) return m;
    return nullptr;
}

StaffResult Project::AddMember(const PrincipalPtr& by, const Konto* who, const DateTimeOffset& at) {
    if (!Access::AllowsOn(by, Can::StaffProject, this, at))
        return {StaffOutcome::NotPermitted, "Bare prosjektleder eller firmaet kan sette folk på prosjektet."};
    // An absent FirmaId never equals BusinessId, so an account without a firm is refused here, as
    // is a null one.
    if (!who || who->FirmaId != BusinessId || who->Rolle == Role::Privat || who->Rolle == Role::Gjest)
        return {StaffOutcome::OtherFirm, "Bare folk i firmaet kan settes på prosjektet."};
    // Til is exclusive, so someone whose membership ended at 12:00 can be added again at 12:00. A
    // former foreman returns as a plain worker, because the new record starts with ErBas false.
    if (ActiveMemberOf(who->Id, at))
        return {StaffOutcome::AlreadyOn, who->Navn + " er allerede på prosjektet."};
    // An ended membership stays in the list; the new one starts now.
    auto m = std::make_shared<PaaProsjekt>();
    m->KontoId = who->Id;
    m->ProsjektId = Id;
    m->Navn = who->Navn;
    m->Fra = at;
    Members.push_back(std::move(m));
    return {StaffOutcome::Ok, who->Navn + " er satt på prosjektet."};
}

BasResult Project::AppointBas(const PrincipalPtr& by, const Konto* who, const DateTimeOffset& at) {
    if (!Access::AllowsOn(by, Can::AssignBas, this, at))
        return {BasOutcome::NotPermitted, "Bare prosjektleder eller firmaet kan utnevne bas."};
    // The role is tested before membership, so a project leader who is on the project gets
    // NotAnArbeider.
    if (!who || who->Rolle != Role::Arbeider)
        return {BasOutcome::NotAnArbeider, "Bas er en av arbeiderne på laget."};
    const PaaProsjektPtr m = ActiveMemberOf(who->Id, at);
    if (!m || who->FirmaId != BusinessId)
        return {BasOutcome::NotAMember, who->Navn + " er ikke satt på dette prosjektet."};
    // At most one foreman: the flag leaves every other membership, ended ones too.
    for (const auto& other : Members)
        if (other && other != m) other->ErBas = false;
    // Appointing the present foreman again also ends here with Ok and leaves the flags as they
    // were.
    m->ErBas = true;
    return {BasOutcome::Ok, who->Navn + " er bas på " + NameNo.value_or("prosjektet") + "."};
}

ModelVersion& Project::ImportDraft(const std::string& version, std::string by, const DateTimeOffset& at) {
    // Compared with drafts and published versions alike, and before anything is added, so the
    // exception leaves Versions unchanged.
    for (const auto& v : Versions)
        if (v.Version == version) throw std::logic_error("version " + version + " already exists");
    ModelVersion draft;
    draft.Version = version;
    draft.PublishedBy = std::move(by);
    draft.PublishedAt = at;
    draft.IsDraft = true;
    Versions.push_back(std::move(draft));
    // Refers to the stored entry, not to the local draft; do not hold it across a later change to
    // Versions.
    return Versions.back();
}

PublishResult Project::Publish(const PrincipalPtr& by, const ElementIndex& before, const ElementIndex& after,
                               bool reportReviewed, const DateTimeOffset& at) {
    // The role is tested by itself so that someone whose role can never publish gets the general
    // text. Whatever else AllowsOn refuses gets the text about not being on the project.
    if (!by || !Access::RoleGrants(by->Role(), Can::PublishVersion))
        return {PublishOutcome::NotPermitted, "Bare prosjektleder eller firmaet kan publisere en ny versjon.",
                std::nullopt};
    if (!Access::AllowsOn(by, Can::PublishVersion, this, at))
        return {PublishOutcome::NotPermitted, "Du er ikke satt på dette prosjektet.", std::nullopt};
    ModelVersion* draft = Draft();
    if (!draft) return {PublishOutcome::NoDraft, "Ingen ny modell er importert.", std::nullopt};
    // Comes before the plan, so a suspect datum stops the call without a report being made.
    const DatumCheckResult datum = Migration::DatumCheck(before, after);
    if (!datum.Sound) return {PublishOutcome::DatumSuspect, datum.Message.value_or(""), std::nullopt};
    // Planned anew on each call, so the rows returned with Ok come from the log as it stands then,
    // not from the report shown earlier.
    std::vector<MigrationRow> rows = Migration::Plan(_log, before, after);
    // Must be taken before rows is moved into the result.
    const std::string summary = Migration::Summary(rows);
    if (!reportReviewed)
        return {PublishOutcome::NotReviewed,
                "Migreringsrapporten må leses før versjonen publiseres: " + summary, std::move(rows)};
    // Replaces the import time. Published picks the latest PublishedAt, so this version becomes
    // current unless another carries a later time than at.
    draft->PublishedAt = at;
    draft->IsDraft = false;
    draft->PublishedBy = by->UserId();
    return {PublishOutcome::Ok, summary, std::move(rows)};
}

std::map<int32_t, Mark> Project::ElementMarks(const ElementIndex& index) const {
    // One pass over the log gives every element's current verdict.
    std::unordered_map<int32_t, Verdict> current;
    for (const auto& o : _log.CurrentAll())
        current[o->ElementId] = o->Verdict;
    // Follows the index, not the log: an element with no observation still gets Ukjent, and a
    // verdict for an element missing from the index is left out.
    std::map<int32_t, Mark> marks;
    for (const auto& e : index.All()) {
        const auto it = current.find(e->Id);
        const Verdict v = it == current.end() ? Verdict::None : it->second;
        // Every verdict except None and Avvik counts as Godkjent, so a new Verdict value would
        // show as approved unless it is handled here.
        marks[e->Id] = v == Verdict::None ? Mark::Ukjent : v == Verdict::Avvik ? Mark::Avvik : Mark::Godkjent;
    }
    return marks;
}

std::string Project::ArrivalSummaryNo(const ElementIndex& index) const {
    const auto marks = ElementMarks(index);
    if (marks.empty()) return "Ingen elementer i modellen.";
    int avvik = 0, ukjent = 0, godkjent = 0;
    for (const auto& [id, mark] : marks) {
        if (mark == Mark::Avvik)
            ++avvik;
        else if (mark == Mark::Ukjent)
            ++ukjent;
        else
            ++godkjent;
    }
    // Marks is not empty here, so the count is at least 1; with four unchecked elements the text
    // begins "Ingen av 4".
    if (ukjent == static_cast<int>(marks.size()))
        return "Ingen av " + std::to_string(ukjent) + " elementer er kontrollert ennå.";
    std::string out;
    // Leaves out zero counts and puts commas only between parts: 2 avvik, 0 unchecked and 10
    // approved give "2 avvik, 10 godkjent." At least one count is above zero, so the text is never
    // a lone full stop.
    const auto part = [&out](int n, const char* label) {
        if (n == 0) return;
        if (!out.empty()) out += ", ";
        out += std::to_string(n) + " " + label;
    };
    part(avvik, "avvik");
    part(ukjent, "ikke kontrollert");
    part(godkjent, "godkjent");
    return out + ".";
}

}  // namespace tommerly::core
