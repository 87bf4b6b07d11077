#include "core/deviations/avvik_board.h"

#include <fmt/format.h>

#include "core/deviations/person_name.h"

namespace tommerly::core {

void AvvikBoard::Add(AvvikPtr a) {
    // Keeping null out here lets the loops below use each entry unchecked.
    if (a) _all.push_back(std::move(a));
}

std::vector<AvvikPtr> AvvikBoard::Open() const {
    std::vector<AvvikPtr> out;
    for (const auto& a : _all)
        if (a->IsOpen()) out.push_back(a);
    return out;
}

std::vector<AvvikPtr> AvvikBoard::Orphaned() const {
    std::vector<AvvikPtr> out;
    for (const auto& a : _all)
        if (a->Orphaned()) out.push_back(a);
    return out;
}

std::vector<AvvikPtr> AvvikBoard::Overdue(const DateTimeOffset& now) const {
    std::vector<AvvikPtr> out;
    for (const auto& a : _all)
        if (a->Overdue(now)) out.push_back(a);
    return out;
}

std::vector<AvvikPtr> AvvikBoard::For(std::string_view person) const {
    std::vector<AvvikPtr> out;
    for (const auto& a : _all) {
        // A closed deviation still names its last owner, so it has to be dropped separately.
        if (!a->IsOpen()) continue;
        const auto owner = a->AssignedTo();
        if (owner && SamePerson(*owner, person)) out.push_back(a);
    }
    return out;
}

std::string AvvikBoard::OpenCountNo(size_t open) {
    return std::to_string(open) + (open == 1 ? " åpent avvik" : " åpne avvik");
}

std::string AvvikBoard::SummaryNo(const DateTimeOffset& now) const {
    const size_t open = Open().size();
    if (open == 0) return "Ingen åpne avvik.";
    std::string out = OpenCountNo(open);
    if (const size_t orphaned = Orphaned().size(); orphaned > 0)
        out += ", " + std::to_string(orphaned) + " uten ansvarlig";
    if (const size_t overdue = Overdue(now).size(); overdue > 0)
        out += ", " + std::to_string(overdue) + " over frist";
    return out + ".";
}

std::string AvvikBoard::IdFor(int n) {
    return fmt::format("A{:03d}", n);
}

}  // namespace tommerly::core
