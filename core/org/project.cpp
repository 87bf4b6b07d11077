#include "core/org/project.h"

namespace tommerly::core {

const ModelVersion* Project::Published() const {
    const ModelVersion* latest = nullptr;
    for (const auto& v : Versions)
        if (!v.IsDraft && (!latest || v.PublishedAt >= latest->PublishedAt)) latest = &v;
    return latest;
}

ModelVersion* Project::Draft() {
    for (auto& v : Versions)
        if (v.IsDraft) return &v;
    return nullptr;
}

const ModelVersion* Project::Draft() const {
    return const_cast<Project*>(this)->Draft();
}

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

PaaProsjektPtr Project::Bas(const DateTimeOffset& now) const {
    for (const auto& m : Members)
        if (m && m->ErBas && m->ActiveAt(now)) return m;
    return nullptr;
}

}  // namespace tommerly::core
