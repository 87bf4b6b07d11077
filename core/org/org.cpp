#include "core/org/org.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <unordered_map>

namespace tommerly::core {
namespace {

void AppendUtf8(std::string& out, UChar32 c) {
    uint8_t buf[U8_MAX_LENGTH];
    int32_t n = 0;
    U8_APPEND_UNSAFE(buf, n, c);  // c is a valid code point
    out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
}

// Ordinal order is the order of UTF-16 code units.
std::u16string Utf16(std::string_view s) {
    std::u16string out;
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    const int32_t n = static_cast<int32_t>(s.size());
    for (int32_t i = 0; i < n;) {
        UChar32 c;
        U8_NEXT(p, i, n, c);
        if (c < 0) c = 0xFFFD;
        if (U_IS_BMP(c)) {
            out += static_cast<char16_t>(c);
        } else {
            out += static_cast<char16_t>(U16_LEAD(c));
            out += static_cast<char16_t>(U16_TRAIL(c));
        }
    }
    return out;
}

}  // namespace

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
        const int rank = k && (k->Rolle == Role::Business || k->Rolle == Role::Prosjektleder) ? 0
                         : m->ErBas                                                           ? 1
                                                                                              : 2;
        const std::string& name = k && !k->Navn.empty() ? k->Navn : m->Navn;
        entries.push_back({{m, k}, rank, Utf16(NorskKey(name))});
    }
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
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    const int32_t n = static_cast<int32_t>(s.size());
    for (int32_t i = 0; i < n;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(p, i, n, c);
        if (c < 0) {
            out.append(s.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
            continue;
        }
        c = u_tolower(c);
        if (c == U'æ' || c == U'ä')
            out += '{';
        else if (c == U'ø' || c == U'ö')
            out += '|';
        else if (c == U'å')
            out += '}';
        else
            AppendUtf8(out, c);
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
        default:
            return "gjest";
    }
}

}  // namespace tommerly::core
