#include "app/screens/features/avvik_view.h"

#include <array>
#include <string_view>

#include "app/screens/features/feature_look.h"
#include "app/screens/features/feature_texts.h"
#include "core/common/date_format.h"
#include "core/common/enum_text.h"
#include "engine/scene/game_object.h"

namespace tommerly::app {

using L = FeatureLook;

std::string AvvikView::StatusName(core::AvvikStatus s) {
    static constexpr std::array<std::string_view, 5> names{"Apent", "Tildelt", "Utbedret", "Verifisert",
                                                           "Akseptert"};
    return core::EnumText::Name(static_cast<int>(s), names);
}

void AvvikView::Fill(engine::GameObject& content, const core::AvvikBoard& board,
                     const core::DateTimeOffset& now) {
    if (board.All().empty())
        L::Label(content, "Ingen avvik registrert", 16, 16, 340, 22, 13, L::Dim, {.Bold = true});
    else
        L::Label(content, board.SummaryNo(now), 16, 16, 340, 22, 13, L::Ink, {.Bold = true});

    float y = 52;
    for (const core::AvvikPtr& a : board.All()) {
        const float top = y;
        L::Row(content, y, 74);  // tapping does nothing
        L::Label(content, a->TextNo, 16, top + 12, 250, 32, 12, L::Ink, {.Wrap = true});
        std::string owner = "ikke tildelt";
        if (const auto to = a->AssignedTo(); to && !to->empty()) {
            owner = *to;
            if (const auto due = a->Due()) owner += " · frist " + core::DateFormat::DayMonth(*due);
        }
        L::Label(content, owner, 16, top + 46, 250, 18, 10, a->Orphaned() ? L::Timber : L::Dim);
        L::Label(content, StatusName(a->Status()), 16, top + 26, 90, 20, 11, a->IsOpen() ? L::Bad : L::Ok,
                 {.Bold = true, .Right = true});
        if (a->DeviationMm)
            L::Label(content, FeatureTexts::Signed(*a->DeviationMm), 16, top + 50, 90, 20, 13, L::Bad,
                     {.Right = true});
    }
}

}  // namespace tommerly::app
