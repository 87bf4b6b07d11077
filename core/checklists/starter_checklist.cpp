#include "core/checklists/starter_checklist.h"

#include <optional>
#include <string>
#include <vector>

namespace tommerly::core {
namespace {

constexpr const char* Composed = "Komponert fra praksis — må gjennomgås av tømrer";
constexpr const char* WindowGuide = "Lyssand monteringsanvisning m.fl.";

ChecklistItem Point(std::string id, std::string text, Method method, Source source,
                    std::optional<std::string> tolerance, std::optional<std::string> instrument, bool photo,
                    std::string sourceNote, std::vector<std::string> dependsOn = {}) {
    ChecklistItem item;
    item.Id = std::move(id);
    item.TextNo = std::move(text);
    item.Method = method;
    item.Source = source;
    item.ToleranceKey = std::move(tolerance);
    item.InstrumentNo = std::move(instrument);
    item.PhotoRequired = photo;
    item.SourceNote = std::move(sourceNote);
    item.DependsOn = std::move(dependsOn);
    return item;
}

}  // namespace

Checklist StarterChecklist::Build() {
    using enum Method;
    using enum Source;
    constexpr auto none = std::nullopt;
    Checklist c;
    c.Phases.push_back(
        {"bunnsvill",
         "Bunnsvill",
         {
             Point("bunnsvill.membran", "Grunnmurspapp/svillemembran sammenhengende under hele svillen", Foto,
                   Komponert, none, none, true, Composed, {"wall.base"}),
             Point("bunnsvill.fukt", "Trefuktighet målt før innbygging (under 18 %)", Maal, Komponert, none,
                   "Trefuktmåler med stikkelektroder", false, Composed),
             Point("bunnsvill.vater", "Bunnsvill i vater — nivellerkikkert eller rotasjonslaser, ikke vater",
                   Maal, Komponert, "vater", "Nivellerkikkert eller rotasjonslaser", false, Composed,
                   {"wall.base"}),
         }});
    c.Phases.push_back(
        {"bindingsverk",
         "Bindingsverk",
         {
             Point("bindingsverk.lodd", "Stendere i lodd, begge retninger", Maal, Komponert, "lodd",
                   "2 m rettholt med libelle, eller krysslaser", false, Composed, {"wall.centreline"}),
             Point("bindingsverk.cc", "Senteravstand c/c 600 mm", Maal, Komponert, "cc", "Målebånd", false,
                   Composed),
             Point("bindingsverk.hoyde", "Vegghøyde mot prosjektert mål", Maal, Komponert, "hoyde",
                   "Målebånd eller laser", false, Composed, {"wall.height"}),
             Point("bindingsverk.stender_under_takstol",
                   "Minst én stender under hver takstol, avmerket på svill", Foto, Verbatim, none, none, true,
                   "takstolbyggeren.no — monteringsveiledning"),
         }});
    c.Phases.push_back(
        {"apninger",
         "Vinduer og dører",
         {
             Point("apninger.storrelse", "Åpningsstørrelse mot leverandørens mål", Ar, Verbatim, "opening",
                   none, false, "Leverandørens pakkseddel og modellens egne mål", {"opening.size"}),
             Point("apninger.fugebredde", "Fugebredde 10–15 mm hele veien rundt", Maal, Verbatim, none,
                   "Målebånd", false, WindowGuide),
             Point("apninger.diagonal", "Karm i lodd og vater, like diagonalmål etter innfesting", Maal,
                   Verbatim, "vinkel", "Målebånd og vater", false, WindowGuide),
             Point("apninger.tetting", "Drevet og tettet: lufttett inne, diffusjonsåpen ute", Foto, Verbatim,
                   none, none, true, WindowGuide),
         }});
    return c;
}

}  // namespace tommerly::core
