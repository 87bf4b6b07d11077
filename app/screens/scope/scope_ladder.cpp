/*
 * Works out which levels of a building one element belongs to, from the part itself up to its
 * storey, and supplies the check questions for each level. LadderFor joins the pieces: the wall is
 * read from the element's name, the storey from its height among the indexed elements. The kind
 * string of a rung is also the key into the question table, so the two must stay spelled alike.
 * Nothing is kept between calls except the constant table.
 */
#include "app/screens/scope/scope_ladder.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include "core/common/round_half_even.h"
#include "core/common/unicode.h"
#include "core/model/element_index.h"

namespace tommerly::app {
namespace {

// Ignores case. The cast to unsigned char is needed because std::tolower is undefined for negative
// values, which the bytes of letters such as "å" can be.
bool StartsWithVegg(std::string_view s) {
    if (s.size() < 4) return false;
    constexpr std::string_view vegg = "vegg";
    for (size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != vegg[i]) return false;
    return true;
}

bool ContainsVegg(std::string_view s) {
    // Written as i + 4 <= size, since size() - 4 would wrap round for a shorter text. "Yttervegg"
    // matches at i = 5.
    for (size_t i = 0; i + 4 <= s.size(); ++i)
        if (StartsWithVegg(s.substr(i))) return true;
    return false;
}

// A whole number as a phone's integer parse reads it: an optional sign, digits, within 32 bits.
std::optional<int32_t> WholeNumber(std::string_view s) {
    // std::from_chars accepts a minus sign but no plus, so a leading plus is taken off first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return std::nullopt;
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole piece must be consumed: "12b" is refused, and so is a number beyond 32 bits.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

const std::string& NameOf(const core::Element& e) {
    return !e.Name.empty() ? e.Name : e.Node;
}

}  // namespace

// The returned reference points at static data and stays valid; an unknown kind gives the empty
// list.
const std::vector<Q>& ScopeLadder::Questions(std::string_view kind) {
    static const std::map<std::string, std::vector<Q>, std::less<>> table = {
        {"element",
         {{"Dimensjon som levert", std::nullopt, "les målet over, hold båndet på tømmeret"},
          {"Delen står på riktig plass", std::nullopt, "visuelt mot tegningen"}}},
        {"apning",
         {{"Lysmål som levert", "± 5 mm", "målebånd, karmlysning"},
          {"Åpningen er i lodd og vater", "± 5 mm", "vater"},
          {"Avstivet i begge sider", std::nullopt, "visuelt"},
          {"Bjelke over åpningen som levert", std::nullopt, "les elementnummeret"}}},
        {"vegg",
         {{"Stenderne står i lodd, begge retninger", "± 10 mm over 2 m", "2 m rettholt eller laser"},
          {"Senteravstand c/c 600 mm", "± 5 mm", "målebånd"},
          {"Toppsvill i vater", "± 5 mm", "vater eller laser"},
          {"Vindsperre klemt i alle skjøter", std::nullopt, "foto kreves"}}},
        {"rom",
         {{"Rommet er i vinkel — diagonalene er like", "± 10 mm", "målebånd, hjørne til hjørne"},
          {"Hjørnene er 90°", "± 0,5°", "vinkelhake eller 3-4-5"}}},
        {"etasje",
         {{"Bjelkelaget er i vater", "± 5 mm", "laser"}, {"Etasjehøyde som tegnet", "± 10 mm", "målebånd"}}},
    };
    static const std::vector<Q> none;
    const auto it = table.find(kind);
    return it == table.end() ? none : it->second;
}

// A null element gives an empty ladder. Otherwise there are four rungs, or five for an opening,
// from the smallest level to the largest.
std::vector<Rung> ScopeLadder::LadderFor(const core::ElementPtr& e, const core::ElementIndex* index) {
    std::vector<Rung> ladder;
    if (!e) return ladder;
    const std::string& name = NameOf(*e);
    const std::string storey = std::to_string(StoreyOf(*e, index));
    ladder.push_back({"element", name, Pretty(name), DimsOf(*e), false});
    if (e->Kind == "opening") {
        const std::string family = e->Spec && !e->Spec->Family.empty() ? e->Spec->Family : "vindu eller dør";
        ladder.push_back({"apning", name, "Åpning", family, false});
    }
    // The wall rung is added either way; without a wall number it carries no id and its last flag
    // is true.
    if (const auto wall = WallOf(name))
        ladder.push_back({"vegg", *wall, "Veggelement " + *wall, "MiTek-nummer", false});
    else
        ladder.push_back({"vegg", std::nullopt, "Ikke del av et veggelement", "takstol", true});
    // The room id is built from the storey alone, so elements on the same storey share one, such
    // as "et1".
    ladder.push_back({"rom", "et" + storey, "Rom", "svares i sjekklista — ikke tegnet i modellen", false});
    ladder.push_back({"etasje", storey, storey + ". etasje", "utledet av høyde", false});
    return ladder;
}

// Finds the first whole number after the piece that starts with "vegg": "3_Vegg_12" gives "12". If
// "vegg" only occurs inside a word, the search starts at the first piece, so "Yttervegg_07" gives
// "7", without the leading zero. Digits joined to the word, as in "Vegg12", are not found.
std::optional<std::string> ScopeLadder::WallOf(std::string_view name) {
    if (name.empty() || !ContainsVegg(name)) return std::nullopt;
    std::string spaced(name);
    std::replace(spaced.begin(), spaced.end(), '_', ' ');
    std::vector<std::string_view> pieces;
    // The pieces are views into `spaced`, which must stay unchanged while they are used.
    const std::string_view all = spaced;
    for (size_t start = 0;;) {
        const size_t space = all.find(' ', start);
        pieces.push_back(
            all.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    const auto word = std::find_if(pieces.begin(), pieces.end(), StartsWithVegg);
    for (auto it = word == pieces.end() ? pieces.begin() : word + 1; it != pieces.end(); ++it)
        if (const auto n = WholeNumber(*it)) return std::to_string(*n);
    return std::nullopt;
}

int ScopeLadder::StoreyOf(const core::Element& e, const core::ElementIndex* index) {
    if (!index || index->All().empty() || e.CentreMm.size() < 2) return 1;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const core::ElementPtr& other : index->All()) {
        if (!other || other->CentreMm.size() < 2) continue;
        lo = std::min(lo, other->CentreMm[1]);
        hi = std::max(hi, other->CentreMm[1]);
    }
    // Also catches an index without a usable centre, where lo is still +infinity and hi -infinity.
    if (!(hi > lo)) return 1;
    // The storey is split at 45 % of the height range. With centres from 0 to 6000 the limit is
    // 2700: 2600 is storey 1, 3000 is storey 2.
    return e.CentreMm[1] - lo < 0.45 * (hi - lo) ? 1 : 2;
}

std::string ScopeLadder::DimsOf(const core::Element& e) {
    if (!e.DimsMm || e.DimsMm->empty()) return "";
    std::string out;
    for (const double d : *e.DimsMm) {
        const double mm = core::RoundHalfEven(d, 0);
        // Sizes that round to zero are left out: 48, 198 and 0.3 give "48 × 198 mm". If none
        // remains the result is "flate", whereas missing sizes give an empty text.
        if (!(mm > 0)) continue;
        out += (out.empty() ? "" : " × ") + fmt::format("{:.0f}", mm);
    }
    return out.empty() ? "flate" : out + " mm";
}

std::string ScopeLadder::Pretty(std::string_view s) {
    std::string out(s);
    std::replace(out.begin(), out.end(), '_', ' ');
    // Trimming comes after the replacement, so underscores at either end disappear too.
    return std::string(core::Unicode::Trim(out));
}

std::string ScopeLadder::RungLabel(std::string_view kind) {
    // The byte-wise upper-casing below could not turn "apning" into a word with "Å", so this label
    // is written out.
    if (kind == "apning") return "ÅPNING";
    std::string out(kind);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The question's own text is its id, so rewording a question changes the id. A negative or too
// large index, or an unknown kind, gives an empty text.
std::string ScopeLadder::ItemId(std::string_view kind, int index) {
    const auto& qs = Questions(kind);
    return index >= 0 && static_cast<size_t>(index) < qs.size() ? qs[static_cast<size_t>(index)].Text : "";
}

}  // namespace tommerly::app
