#include "app/screens/features/tilvalg_view.h"

#include <algorithm>

#include "app/screens/features/feature_look.h"
#include "engine/scene/game_object.h"

namespace tommerly::app {

using L = FeatureLook;

void TilvalgView::Fill(engine::GameObject& content, const core::PriceList* prices,
                       const std::vector<std::string>& chosen, const core::Quote* quote,
                       const std::function<void(const std::string&)>& toggle) {
    if (!prices || !quote) {
        L::Label(content, "Ingen prisliste lastet", 0, 140, 300, 24, 14, L::Ink,
                 {.Bold = true, .Centre = true});
        L::Label(content,
                 "Legg inn tilvalg.json for prosjektet for å vise tilvalg og pris. Appen finner ikke på "
                 "priser.",
                 0, 172, 300, 60, 11, L::Dim, {.Centre = true, .Wrap = true});
        return;
    }
    L::Label(content, quote->HeadlineNo(), 16, 18, 340, 28, 20, L::Ink, {.Bold = true});
    L::Label(content, "prisliste " + quote->PriceListVersion, 16, 44, 340, 16, 10, L::Dim);

    float y = 72;
    for (const core::TilvalgOption& o : prices->Options) {
        if (!o.GuestVisible) continue;
        const bool on = std::find(chosen.begin(), chosen.end(), o.Id) != chosen.end();
        const float top = y;
        L::Row(
            content, y, 62, [toggle, id = o.Id] { toggle(id); }, on ? L::ChosenFill : L::Transparent);
        L::Label(content, o.LabelNo, 16, top + 12, 230, 30, 12, on ? L::Ink : L::Dim, {.Wrap = true});
        std::string under;
        const auto line = std::find_if(quote->Lines.begin(), quote->Lines.end(),
                                       [&o](const core::QuoteLine& l) { return l.OptionId == o.Id; });
        if (line != quote->Lines.end())
            under = line->TextNo();
        else if (o.IsStandard)
            under = "standard";
        L::Label(content, under, 16, top + 42, 230, 18, 10, L::Dim);
        L::Label(content, on ? "valgt" : "legg til", 16, top + 28, 90, 20, 11, on ? L::Ok : L::Timber,
                 {.Bold = true, .Right = true});
    }
    y += 12;
    for (const std::string& exclusion : quote->ExclusionsNo) {
        L::Label(content, "· " + exclusion, 16, y, 340, 18, 10, L::Dim, {.Wrap = true});
        y += 18;
    }
}

}  // namespace tommerly::app
