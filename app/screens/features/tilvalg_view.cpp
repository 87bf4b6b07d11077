#include "app/screens/features/tilvalg_view.h"

#include <algorithm>

#include "app/screens/features/feature_look.h"
#include "app/screens/kit/kit.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"

namespace tommerly::app {

using L = FeatureLook;

void TilvalgView::Fill(engine::GameObject& content, const core::PriceList* prices,
                       const std::vector<std::string>& chosen, const core::Quote* quote,
                       const std::function<void(const std::string&)>& toggle) {
    Kit& kit = Kit::Of(content);
    if (!prices || !quote) {
        kit.Text(content, "Ingen prisliste lastet", {0, 140, 300, 24, Anchor::Top},
                 L::Label(14, L::Ink, true, false, L::Align::Centre));
        kit.Text(content,
                 "Legg inn tilvalg.json for prosjektet for å vise tilvalg og pris. Appen finner ikke på "
                 "priser.",
                 {0, 172, 300, 60, Anchor::Top}, L::Label(11, L::Dim, false, true, L::Align::Centre));
        return;
    }
    kit.Text(content, quote->HeadlineNo(), {16, 18, 340, 28}, L::Label(20, L::Ink, true));
    kit.Text(content, "prisliste " + quote->PriceListVersion, {16, 44, 340, 16}, L::Label(10, L::Dim));

    RowList rows(kit, content, 72, L::Rows());
    for (const core::TilvalgOption& o : prices->Options) {
        if (!o.GuestVisible) continue;
        const bool on = std::find(chosen.begin(), chosen.end(), o.Id) != chosen.end();
        engine::GameObject& row =
            rows.Add(
                    62, [toggle, id = o.Id] { toggle(id); }, on ? L::ChosenFill : palette::Clear)
                ->Object();
        kit.Text(row, o.LabelNo, {16, 12, 230, 30}, L::Label(12, on ? L::Ink : L::Dim, false, true));
        std::string under;
        const auto line = std::find_if(quote->Lines.begin(), quote->Lines.end(),
                                       [&o](const core::QuoteLine& l) { return l.OptionId == o.Id; });
        if (line != quote->Lines.end())
            under = line->TextNo();
        else if (o.IsStandard)
            under = "standard";
        kit.Text(row, under, {16, 42, 230, 18}, L::Label(10, L::Dim));
        kit.Text(row, on ? "valgt" : "legg til", {-16, 28, 90, 20, Anchor::TopRight},
                 L::Label(11, on ? L::Ok : L::Timber, true, false, L::Align::Right));
    }
    float y = rows.Y() + 12;
    for (const std::string& exclusion : quote->ExclusionsNo) {
        kit.Text(content, "· " + exclusion, {16, y, 340, 18}, L::Label(10, L::Dim, false, true));
        y += 18;
    }
}

}  // namespace tommerly::app
