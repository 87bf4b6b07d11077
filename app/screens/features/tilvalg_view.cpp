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
                 L::Label(14, palette::Ink, true, false, L::Align::Centre));
        kit.Text(content,
                 "Legg inn tilvalg.json for prosjektet for å vise tilvalg og pris. Appen finner ikke på "
                 "priser.",
                 {0, 172, 300, 60, Anchor::Top},
                 L::Label(11, palette::CameraDim, false, true, L::Align::Centre));
        return;
    }
    // A headline that says what lacks a quantity takes a second line, and what follows moves down for it.
    const std::string headline = quote->HeadlineNo();
    const float more = 24.0f * float(L::LinesOf(kit, headline, 20, true, 340) - 1);
    kit.Text(content, headline, {16, 18, 340, 28 + more}, L::Label(20, palette::Ink, true, true));
    kit.Text(content, "prisliste " + quote->PriceListVersion, {16, 44 + more, 340, 16},
             L::Label(10, palette::CameraDim));

    RowList rows(kit, content, 72 + more, L::Rows());
    for (const core::TilvalgOption& o : prices->Options) {
        if (!o.GuestVisible) continue;
        const bool on = std::find(chosen.begin(), chosen.end(), o.Id) != chosen.end();
        std::string under;
        const auto line = std::find_if(quote->Lines.begin(), quote->Lines.end(),
                                       [&o](const core::QuoteLine& l) { return l.OptionId == o.Id; });
        if (line != quote->Lines.end())
            under = line->TextNo();
        else if (o.IsStandard)
            under = "standard";
        // A long priced line (one the model gives no quantity for) wraps, and its row grows to hold it.
        const float longer = 13.0f * float(L::LinesOf(kit, under, 10, false, 230) - 1);
        engine::GameObject& row = rows.Add(
                                          62 + longer, [toggle, id = o.Id] { toggle(id); },
                                          on ? palette::CameraChosen : palette::Clear)
                                      ->Object();
        kit.Text(row, o.LabelNo, {16, 12, 230, 30},
                 L::Label(12, on ? palette::Ink : palette::CameraDim, false, true));
        kit.Text(row, under, {16, 42, 230, 18 + longer}, L::Label(10, palette::CameraDim, false, true));
        kit.Text(row, on ? "valgt" : "legg til", {-16, 28, 90, 20, Anchor::TopRight},
                 L::Label(11, on ? palette::Ok : palette::CameraTimber, true, false, L::Align::Right));
    }
    float y = rows.Y() + 12;
    for (const std::string& exclusion : quote->ExclusionsNo) {
        kit.Text(content, "· " + exclusion, {16, y, 340, 18}, L::Label(10, palette::CameraDim, false, true));
        y += 18;
    }
}

}  // namespace tommerly::app
