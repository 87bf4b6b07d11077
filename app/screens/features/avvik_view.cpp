#include "app/screens/features/avvik_view.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "app/screens/features/feature_look.h"
#include "app/screens/features/feature_texts.h"
#include "app/screens/kit/kit.h"
#include "core/common/date_format.h"
#include "core/common/enum_text.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"

namespace tommerly::app {

using L = FeatureLook;

std::string AvvikView::StatusName(core::AvvikStatus s) {
    static constexpr std::array<std::string_view, 5> names{"Åpent", "Tildelt", "Utbedret", "Verifisert",
                                                           "Akseptert"};
    return core::EnumText::Name(static_cast<int>(s), names);
}

void AvvikView::Fill(engine::GameObject& content, const core::AvvikBoard& board,
                     const core::DateTimeOffset& now) {
    Kit& kit = Kit::Of(content);
    if (board.All().empty())
        kit.Text(content, "Ingen avvik registrert", {16, 16, 340, 22},
                 L::Label(13, palette::CameraDim, true));
    else
        kit.Text(content, board.SummaryNo(now), {16, 16, 340, 22}, L::Label(13, palette::Ink, true));

    RowList rows(kit, content, 52, L::Rows());
    for (const core::AvvikPtr& a : board.All()) {
        // Two lines of text fit the row; a longer text makes it taller, so nothing runs into the next.
        const float longer = 15.0f * float(std::max(0, L::LinesOf(kit, a->TextNo, 12, false, 250) - 2));
        engine::GameObject& row = rows.Add(74 + longer)->Object();  // tapping does nothing
        kit.Text(row, a->TextNo, {16, 12, 250, 32 + longer}, L::Label(12, palette::Ink, false, true));
        std::string owner = "ikke tildelt";
        if (const auto to = a->AssignedTo(); to && !to->empty()) {
            owner = *to;
            if (const auto due = a->Due()) owner += " · frist " + core::DateFormat::DayMonth(*due);
        }
        kit.Text(row, owner, {16, 46 + longer, 250, 18},
                 L::Label(10, a->Orphaned() ? palette::CameraTimber : palette::CameraDim));
        kit.Text(row, StatusName(a->Status()), {-16, 26 + longer / 2, 90, 20, Anchor::TopRight},
                 L::Label(11, a->IsOpen() ? palette::Bad : palette::Ok, true, false, L::Align::Right));
        if (a->DeviationMm)
            kit.Text(row, FeatureTexts::Signed(*a->DeviationMm), {-16, 50 + longer, 90, 20, Anchor::TopRight},
                     L::Label(13, palette::Bad, false, false, L::Align::Right));
    }
}

}  // namespace tommerly::app
