#include "app/screens/features/ks_view.h"

#include <algorithm>

#include "app/screens/features/feature_look.h"
#include "engine/scene/game_object.h"

namespace tommerly::app {

using L = FeatureLook;

void KsView::Fill(engine::GameObject& content, const core::KsReport& report,
                  const std::function<void()>& share, const std::optional<ActionNote>& shareNote) {
    L::Label(content, "KS-dokumentasjon", 16, 18, 340, 26, 18, L::Ink, {.Bold = true});
    const bool complete = report.Complete();
    L::Label(content, complete ? "Komplett" : "Ikke komplett", 16, 18, 120, 22, 12,
             complete ? L::Ok : L::Timber, {.Bold = true, .Right = true});

    float y = 54;
    const auto stat = [&content, &y](const std::string& label, const std::string& value) {
        L::Label(content, label, 16, y, 200, 20, 12, L::Dim);
        L::Label(content, value, 16, y, 140, 20, 13, L::Ink, {.Bold = true, .Right = true});
        y += 26;
    };
    stat("Besvart", std::to_string(report.Answered().size()) + " av " + std::to_string(report.Lines.size()));
    stat("Avvik", std::to_string(report.Deviations().size()));
    stat("Manglende foto", std::to_string(report.MissingPhotos().size()));

    y += 14;
    L::Label(content, "Hull i dokumentasjonen", 16, y, 340, 18, 11, L::Dim, {.Bold = true});
    y += 22;
    if (report.GapsNo.empty()) {
        L::Label(content, "Ingen — alt er besvart og dokumentert.", 16, y, 340, 20, 10, L::Ok);
        y += 20;
    }
    const size_t shown = std::min<size_t>(report.GapsNo.size(), ShownGaps);
    for (size_t i = 0; i < shown; ++i) {
        L::Label(content, "· " + report.GapsNo[i], 16, y, 340, 30, 10, L::Timber, {.Wrap = true});
        y += 30;
    }
    if (!share) return;

    y += 14;
    L::ButtonRow(content, "Del som PDF", 16, y, 200, 50, L::Timber, L::OnTimber, 15, share);
    if (shareNote)
        L::Label(content, shareNote->TextNo, 16, y + 62, 340, 40, 10, shareNote->Ok ? L::Ok : L::Bad,
                 {.Wrap = true});
}

}  // namespace tommerly::app
