#include "app/screens/features/sjekkliste_view.h"

#include "app/screens/features/feature_look.h"
#include "app/screens/features/feature_texts.h"
#include "app/screens/kit/kit.h"
#include "core/common/unicode.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"

namespace tommerly::app {

using L = FeatureLook;

void SjekklisteView::Fill(engine::GameObject& content, const core::Checklist& checklist,
                          const core::ChecklistAnswers& answers,
                          const std::function<void(const core::ChecklistItem&)>& answer) {
    Kit& kit = Kit::Of(content);
    RowList rows(kit, content, 14, L::Rows());
    if (const size_t review = checklist.NeedingTradeReview().size(); review > 0) {
        engine::GameObject& note = rows.Add(48)->Object();  // tapping it does nothing
        kit.Text(note, std::to_string(review) + " punkter er komponert og må gjennomgås av tømrer",
                 {16, 14, 340, 20}, L::Label(12, palette::CameraTimber));
    }
    for (const core::ChecklistPhase& phase : checklist.Phases) {
        rows.Skip(10);
        kit.Text(content, core::Unicode::ToUpperInvariant(phase.TitleNo), {16, rows.Y(), 340, 18},
                 L::Label(11, palette::CameraDim, true));
        rows.Skip(24);
        for (const core::ChecklistItem& item : phase.Items) {
            // The checklist lives as long as the screen, so the point can be held by address.
            engine::GameObject& row = rows.Add(78, [answer, point = &item] { answer(*point); })->Object();
            kit.Text(row, item.TextNo, {16, 12, 268, 34}, L::Label(12, palette::Ink, false, true));
            kit.Text(
                row, FeatureTexts::DetailLine(item), {16, 48, 268, 26},
                L::Label(10,
                         item.Source == core::Source::Komponert ? palette::CameraTimber : palette::CameraDim,
                         false, true));
            const auto a = answers.find(item.Id);
            const char* state = "\u2014";
            glm::vec4 colour = palette::CameraDim;
            if (a != answers.end()) {
                const bool ok = a->second.Answer == core::Answer::Ok;
                state = ok ? "OK" : "AVVIK";
                colour = ok ? palette::Ok : palette::Bad;
            }
            kit.Text(row, state, {-16, 28, 70, 22, Anchor::TopRight},
                     L::Label(13, colour, true, false, L::Align::Right));
        }
    }
}

}  // namespace tommerly::app
