/*
 * Holds the texts of all languages in one static table together with the code of the current
 * language. Get looks in the current language, then in the first one, which is the built-in "nb",
 * and falls back to the key. The overload with arguments runs the text found through
 * CompositeFormat. Use and Load lower-case their codes before they touch the table, because the
 * search for a language compares exactly.
 */
#include "core/strings/strings.h"

#include <memory>
#include <unordered_map>

#include "core/common/unicode.h"
#include "core/strings/composite_format.h"

namespace tommerly::core {
namespace {

// The vector keeps the order and the map gives each key's position in it. Entries are never
// removed, so the stored positions stay right.
struct Language {
    std::string code;
    std::vector<std::pair<std::string, std::string>> entries;  // in the order first set
    std::unordered_map<std::string, size_t> index;

    void Set(const std::string& key, const std::string& text) {
        const auto it = index.find(key);
        if (it != index.end()) {
            // Replacing a text in place leaves the key where it was in the order.
            entries[it->second].second = text;
            return;
        }
        index.emplace(key, entries.size());
        entries.emplace_back(key, text);
    }
    // The pointer leads into the vector and holds only until Set next adds an entry.
    const std::string* Find(std::string_view key) const {
        const auto it = index.find(std::string(key));
        return it == index.end() ? nullptr : &entries[it->second].second;
    }
};

// Placeholders such as {0} stay in the stored text and are filled at lookup.
Language BuiltIn() {
    Language nb;
    nb.code = Strings::Fallback;
    const std::pair<const char*, const char*> texts[] = {
        {"place.scan", "Skann bunnsvill eller fundament"},
        {"place.two_points", "Marker to punkter — helst i hver sin ende av bygget"},
        {"place.spread_hint", "Jo lenger fra hverandre, jo stødigere står modellen"},
        {"place.nudge", "Juster 10 mm"},
        {"place.advanced", "Avansert"},
        {"place.level_locked", "Modellen står i vater som standard"},
        {"place.confidence", "Usikkerhet ca. ±{0} mm"},
        {"place.reanchor", "Fest på nytt ved neste vegg"},
        {"check.supplier", "fra leverandør"},
        {"check.measured", "målt i modellen"},
        {"check.enter", "Skriv målt verdi"},
        {"check.godkjent", "Godkjent"},
        {"check.avvik", "Avvik"},
        {"check.not_relevant", "Ikke relevant"},
        {"check.no_spec", "Ingen prosjektert verdi å sammenligne mot"},
        {"check.maybe_deviation", "Mulig avvik — kontrollmåling anbefalt"},
        {"check.tolerance", "Toleranse ±{0} mm · {1}"},
        {"errors.only", "Kun feil"},
        {"errors.none_yet", "Ingen feil merket ennå — det betyr ikke at alt er riktig"},
        {"avvik.unassigned", "Uten ansvarlig"},
        {"avvik.overdue", "Over frist"},
        {"avvik.needs_reason", "Et avvik kan ikke aksepteres uten at det står hvorfor"},
        {"avvik.needs_second", "Den som utbedret kan ikke verifisere sitt eget arbeid"},
        {"note.shared", "Synlig for alle på prosjektet"},
        {"sync.all_sent", "Alt er sendt"},
        {"sync.pending", "Ikke sendt: {0}"},
        {"photo.required", "Skjult arbeid må dokumenteres før det lukkes"},
        {"sales.estimate", "Estimat i alt: {0} inkl. mva"},
        {"sales.not_binding", "Uforpliktende estimat — ikke et bindende tilbud"},
    };
    for (const auto& [key, text] : texts)
        nb.Set(key, text);
    return nb;
}

struct Table {
    // Get, Keys and Missing read the front element without a check, so this list must never be
    // empty or reordered.
    std::vector<Language> languages{BuiltIn()};  // "nb" first
    std::string current = Strings::Fallback;

    Language* Find(std::string_view code) {
        for (auto& l : languages)
            if (l.code == code) return &l;
        return nullptr;
    }
};

// Built on first use, so a lookup made during static initialisation of other code still finds the
// table ready.
Table& State() {
    static Table table;
    return table;
}

bool Blank(const std::optional<std::string_view>& s) {
    return !s || Unicode::IsBlank(*s);
}

}  // namespace

// The reference leads into the static table, so one that is held shows the new code after Use or
// Reset.
const std::string& Strings::Current() {
    return State().current;
}

void Strings::Use(std::optional<std::string_view> lang) {
    State().current = Blank(lang) ? std::string(Fallback) : Unicode::ToLowerInvariant(*lang);
}

std::string Strings::Get(std::string_view key) {
    if (key.empty()) return "";
    Table& t = State();
    // A current language without a table is no error; the lookup goes on to "nb". A text stored as
    // empty counts as found and is returned.
    if (const Language* current = t.Find(t.current))
        if (const std::string* text = current->Find(key)) return *text;
    if (const std::string* text = t.languages.front().Find(key)) return *text;
    return std::string(key);
}

std::string Strings::Get(std::string_view key, std::initializer_list<FormatArg> args) {
    std::string text = Get(key);
    auto formatted = CompositeFormat::Apply(text, std::span<const FormatArg>(args.begin(), args.size()));
    // "Juster 10 mm" has no placeholder and comes back unchanged whatever the arguments;
    // "Usikkerhet ca. ±{0} mm" with 12 gives "Usikkerhet ca. ±12 mm".
    return formatted ? std::move(*formatted) : text;
}

// Loading into "nb" changes the built-in texts until Reset, and a new key there also shows up in
// Keys and Missing.
void Strings::Load(std::optional<std::string_view> lang,
                   const std::vector<std::pair<std::string, std::string>>& entries) {
    if (Blank(lang)) return;
    const std::string code = Unicode::ToLowerInvariant(*lang);
    Table& t = State();
    Language* l = t.Find(code);
    if (!l) {
        t.languages.push_back(Language{code, {}, {}});
        // Taken after the push, which may move the whole vector.
        l = &t.languages.back();
    }
    for (const auto& [key, text] : entries)
        l->Set(key, text);
}

std::vector<std::string> Strings::Languages() {
    std::vector<std::string> codes;
    for (const auto& l : State().languages)
        codes.push_back(l.code);
    return codes;
}

std::vector<std::string> Strings::Keys() {
    std::vector<std::string> keys;
    for (const auto& [key, text] : State().languages.front().entries)
        keys.push_back(key);
    return keys;
}

std::vector<std::string> Strings::Missing(std::optional<std::string_view> lang) {
    // An absent language becomes the empty code. Load refuses blank codes, so no table matches and
    // every key is reported.
    const std::string code = lang ? Unicode::ToLowerInvariant(*lang) : std::string();
    const Language* l = State().Find(code);
    std::vector<std::string> missing;
    for (const auto& [key, text] : State().languages.front().entries)
        if (!l || !l->Find(key)) missing.push_back(key);
    return missing;
}

void Strings::Reset() {
    // Assigning a fresh table drops loaded languages, changed texts and the current choice
    // together.
    State() = Table();
}

}  // namespace tommerly::core
