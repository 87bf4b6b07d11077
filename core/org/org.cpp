#include "core/org/org.h"

#include <algorithm>

#include "core/org/access.h"

#include <algorithm>
#include <unordered_map>

#include "core/common/unicode.h"

namespace tommerly::core {

std::vector<Org::Member> Org::MemberList(const Project* project, const std::vector<KontoPtr>& kontoer,
                                         const DateTimeOffset& now) {
    if (!project) return {};
    std::unordered_map<std::string, KontoPtr> byId;
    for (const auto& k : kontoer)
        if (k && !k->Id.empty()) byId.try_emplace(k->Id, k);  // the first of a repeated id wins

    struct Entry {
        Member member;
        int rank;
        std::u16string key;
    };
    std::vector<Entry> entries;
    for (const auto& m : project->Members) {
        if (!m || !m->ActiveAt(now)) continue;
        const auto it = byId.find(m->KontoId);
        const KontoPtr k = it == byId.end() ? nullptr : it->second;
        // The same rule as SortRank, so the two must change together. A leader who is also marked
        // foreman stays at 0, and a membership without an account can get only 1 or 2.
        const int rank = k && (k->Rolle == Role::Business || k->Rolle == Role::Prosjektleder) ? 0
                         : m->ErBas                                                           ? 1
                                                                                              : 2;
        // The account's present name goes first, so a rename moves the member in the list. The
        // name stored on the membership serves when the account is missing or nameless.
        const std::string& name = k && !k->Navn.empty() ? k->Navn : m->Navn;
        // Ordinal order is the order of UTF-16 code units.
        entries.push_back({{m, k}, rank, Unicode::ToUtf16(NorskKey(name))});
    }
    // Stable, so members with equal rank and key keep their order in project->Members.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.key < b.key;
    });
    std::vector<Member> out;
    out.reserve(entries.size());
    for (auto& e : entries)
        out.push_back(std::move(e.member));
    return out;
}

int Org::SortRank(Role rolle, bool erBas) {
    if (rolle == Role::Business || rolle == Role::Prosjektleder) return 0;
    return erBas ? 1 : 2;
}

std::string Org::NorskKey(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t start = i;
        const auto c = Unicode::TryNext(s, i);
        if (!c) {
            // Bytes that do not decode go into the key unchanged, so names that differ there still
            // get different keys.
            out.append(s.substr(start, i - start));
            continue;
        }
        const char32_t lower = Unicode::ToLowerSimple(*c);
        // "{", "|" and "}" directly follow "z" in code order. "Øye" becomes "|ye" and "Ås" becomes
        // "}s", so Øye sorts before Ås and both after "Zoe".
        if (lower == U'æ' || lower == U'ä')
            out += '{';
        else if (lower == U'ø' || lower == U'ö')
            out += '|';
        else if (lower == U'å')
            out += '}';
        else
            Unicode::Append(out, lower);
    }
    return out;
}

std::string Org::RolleNo(Role rolle) {
    switch (rolle) {
        case Role::Business:
            return "firma";
        case Role::Prosjektleder:
            return "prosjektleder";
        case Role::Arbeider:
            return "arbeider";
        case Role::Privat:
            return "privat";
        // Takes Role::Gjest and also any value outside the enum.
        default:
            return "gjest";
    }
}

std::vector<KontoPtr> Org::StaffCandidates(const Project* project, const std::vector<KontoPtr>& kontoer,
                                           const DateTimeOffset& now) {
    std::vector<KontoPtr> candidates;
    if (!project) return candidates;
    for (const KontoPtr& k : kontoer) {
        if (!k || !k->FirmaId || *k->FirmaId != project->BusinessId) continue;
        if (!Access::IsStaff(k->Rolle) || k->ErHovedkonto() || !k->ActiveAt(now)) continue;
        if (project->ActiveMemberOf(k->Id, now)) continue;
        candidates.push_back(k);
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const KontoPtr& a, const KontoPtr& b) {
        const int ra = SortRank(a->Rolle, false), rb = SortRank(b->Rolle, false);
        if (ra != rb) return ra < rb;
        return NorskKey(a->Navn) < NorskKey(b->Navn);
    });
    return candidates;
}

}  // namespace tommerly::core
