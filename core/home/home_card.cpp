/*
 * Matches a home card by substring after folding query and card text alike, so "oyvind" finds
 * "Øyvind".
 */
#include "core/home/home_card.h"

#include "core/common/unicode.h"

namespace tommerly::core {
namespace {

// The search resumes after the inserted text, so a replacement is never scanned again.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

}  // namespace

std::string HomeCard::Fold(std::optional<std::string_view> s) {
    if (!s) return "";
    // Lower-casing comes first, so the replacements need only the small letters.
    std::string folded = Unicode::ToLowerInvariant(*s);
    ReplaceAll(folded, "å", "a");
    ReplaceAll(folded, "ø", "o");
    ReplaceAll(folded, "æ", "ae");
    ReplaceAll(folded, "ä", "a");
    ReplaceAll(folded, "ö", "o");
    ReplaceAll(folded, "é", "e");
    return folded;
}

bool HomeCard::Matches(std::string_view query) const {
    const std::string folded = Fold(query);
    // `q` points into `folded`, which must outlive it.
    const std::string_view q = Unicode::Trim(folded);
    if (q.empty()) return true;
    return Fold(SearchText).find(q) != std::string::npos;
}

}  // namespace tommerly::core
