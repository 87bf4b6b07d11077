#include "app/screens/features/sjekkliste_view.h"

#include "app/screens/features/feature_look.h"
#include "app/screens/features/feature_texts.h"
#include "core/common/unicode.h"
#include "engine/scene/game_object.h"

namespace tommerly::app {

using L = FeatureLook;

void SjekklisteView::Fill(engine::GameObject& content, const core::Checklist& checklist,
                          const core::ChecklistAnswers& answers,
                          const std::function<void(const core::ChecklistItem&)>& answer) {
    float y = 14;
    if (const size_t review = checklist.NeedingTradeReview().size(); review > 0) {
        L::Row(content, y, 48);  // a note: tapping it does nothing
        L::Label(content, std::to_string(review) + " punkter er komponert og må gjennomgås av tømrer", 16, 28,
                 340, 20, 12, L::Timber);
        y = 62;
    }
    for (const core::ChecklistPhase& phase : checklist.Phases) {
        y += 10;
        L::Label(content, core::Unicode::ToUpperInvariant(phase.TitleNo), 16, y, 340, 18, 11, L::Dim,
                 {.Bold = true});
        y += 24;
        for (const core::ChecklistItem& item : phase.Items) {
            const float top = y;
            // The checklist lives as long as the screen, so the point can be held by address.
            L::Row(content, y, 78, [answer, point = &item] { answer(*point); });
            L::Label(content, item.TextNo, 16, top + 12, 268, 34, 12, L::Ink, {.Wrap = true});
            L::Label(content, FeatureTexts::DetailLine(item), 16, top + 48, 268, 26, 10,
                     item.Source == core::Source::Komponert ? L::Timber : L::Dim, {.Wrap = true});
            const auto a = answers.find(item.Id);
            const char* state = "\u2014";
            glm::vec4 colour = L::Dim;
            if (a != answers.end()) {
                const bool ok = a->second.Answer == core::Answer::Ok;
                state = ok ? "OK" : "AVVIK";
                colour = ok ? L::Ok : L::Bad;
            }
            L::Label(content, state, 16, top + 28, 70, 22, 13, colour, {.Bold = true, .Right = true});
        }
    }
}

}  // namespace tommerly::app
