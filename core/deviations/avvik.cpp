/*
 * Records what happens to a deviation as a list of events and answers questions by reading it.
 * Assign, MarkFixed and Close each build an event that Append puts last; the status comes from the
 * final entry, while owner and due date are searched for from the back. The order of calls is what
 * counts, as event times are stored but not compared.
 */
#include "core/deviations/avvik.h"

#include <stdexcept>

#include "core/common/guid.h"
#include "core/common/unicode.h"
#include "core/deviations/person_name.h"

namespace tommerly::core {

AvvikStatus Avvik::Status() const {
    return _history.empty() ? AvvikStatus::Apent : _history.back().To;
}

// Events without an owner are passed over, so the owner outlasts a fix or a closing.
std::optional<std::string> Avvik::AssignedTo() const {
    for (auto it = _history.rbegin(); it != _history.rend(); ++it)
        if (it->AssignedTo) return it->AssignedTo;
    return std::nullopt;
}

std::optional<DateTimeOffset> Avvik::Due() const {
    for (auto it = _history.rbegin(); it != _history.rend(); ++it)
        if (it->Due) return it->Due;
    return std::nullopt;
}

bool Avvik::IsOpen() const {
    const AvvikStatus s = Status();
    return s != AvvikStatus::Verifisert && s != AvvikStatus::Akseptert;
}

bool Avvik::Orphaned() const {
    if (!IsOpen()) return false;
    const auto owner = AssignedTo();
    return !owner || owner->empty();
}

bool Avvik::Overdue(const DateTimeOffset& now) const {
    if (!IsOpen()) return false;
    const auto due = Due();
    return due && now > *due;
}

void Avvik::Assign(std::string_view to, const DateTimeOffset& due, std::string by, const DateTimeOffset& at) {
    // Checked before the event is built, so a throw leaves the history as it was.
    if (Unicode::IsBlank(to)) throw std::invalid_argument("an avvik needs an owner");
    AvvikEvent e;
    e.To = AvvikStatus::Tildelt;
    e.By = std::move(by);
    e.AssignedTo = std::string(to);
    e.At = at;
    e.Due = due;
    Append(std::move(e));
}

void Avvik::MarkFixed(std::string by, const DateTimeOffset& at, std::optional<std::string> note) {
    AvvikEvent e;
    e.To = AvvikStatus::Utbedret;
    e.By = std::move(by);
    e.Note = std::move(note);
    e.At = at;
    Append(std::move(e));
}

Avvik::CloseOutcome Avvik::Close(AvvikStatus to, std::optional<CloseReason> reason, std::string by,
                                 const DateTimeOffset& at, std::optional<std::string> note) {
    if (to == AvvikStatus::Verifisert) {
        // The second-person rule: neither whoever fixed it last nor whoever raised it may verify it.
        for (auto it = _history.rbegin(); it != _history.rend(); ++it) {
            // Only the latest fix counts: if A fixed it and later B did, B is refused, but A may
            // verify unless A also raised it.
            if (it->To != AvvikStatus::Utbedret) continue;
            if (SamePerson(by, it->By)) return CloseOutcome::NeedsSecondPerson;
            break;
        }
        // Stands outside the loop because the history may hold no fix at all.
        if (SamePerson(by, RaisedBy)) return CloseOutcome::NeedsSecondPerson;
    }
    if (to == AvvikStatus::Akseptert && (!note || Unicode::IsBlank(*note))) return CloseOutcome::NeedsReason;
    AvvikEvent e;
    e.To = to;
    e.By = std::move(by);
    e.Note = std::move(note);
    e.At = at;
    e.Reason = reason;
    Append(std::move(e));
    return CloseOutcome::Ok;
}

std::string Avvik::ExplainNo(CloseOutcome outcome) {
    switch (outcome) {
        case CloseOutcome::NeedsReason:
            return "Et avvik kan ikke aksepteres uten at det står hvorfor.";
        case CloseOutcome::NeedsSecondPerson:
            return "Den som utbedret kan ikke verifisere sitt eget arbeid. Be en annen se på det.";
        default:
            return "Lukket.";
    }
}

// The only place where the history grows. The id is set here, so callers leave it empty.
void Avvik::Append(AvvikEvent e) {
    e.Id = Guid::New().Text();
    _history.push_back(std::move(e));
}

}  // namespace tommerly::core
