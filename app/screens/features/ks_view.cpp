#include "app/screens/features/ks_view.h"

#include <algorithm>

#include "app/screens/features/feature_look.h"
#include "app/screens/kit/kit.h"
#include "engine/scene/game_object.h"

namespace tommerly::app {

using L = FeatureLook;

void KsView::Fill(engine::GameObject& content, const core::KsReport& report,
                  const std::function<void()>& share, const std::optional<ActionNote>& shareNote) {
    Kit& kit = Kit::Of(content);
    kit.Text(content, "KS-dokumentasjon", {16, 18, 340, 26}, L::Label(18, palette::Ink, true));
    const bool complete = report.Complete();
    kit.Text(content, complete ? "Komplett" : "Ikke komplett", {-16, 18, 120, 22, Anchor::TopRight},
             L::Label(12, complete ? palette::Ok : palette::CameraTimber, true, false, L::Align::Right));

    float y = 54;
    const auto stat = [&](const std::string& label, const std::string& value) {
        kit.Text(content, label, {16, y, 200, 20}, L::Label(12, palette::CameraDim));
        kit.Text(content, value, {-16, y, 140, 20, Anchor::TopRight},
                 L::Label(13, palette::Ink, true, false, L::Align::Right));
        y += 26;
    };
    stat("Besvart", std::to_string(report.Answered().size()) + " av " + std::to_string(report.Lines.size()));
    stat("Avvik", std::to_string(report.Deviations().size()));
    stat("Manglende foto", std::to_string(report.MissingPhotos().size()));

    y += 14;
    kit.Text(content, "Hull i dokumentasjonen", {16, y, 340, 18}, L::Label(11, palette::CameraDim, true));
    y += 22;
    if (report.GapsNo.empty()) {
        kit.Text(content, "Ingen — alt er besvart og dokumentert.", {16, y, 340, 20},
                 L::Label(10, palette::Ok));
        y += 20;
    }
    const size_t shown = std::min<size_t>(report.GapsNo.size(), ShownGaps);
    for (size_t i = 0; i < shown; ++i) {
        kit.Text(content, "· " + report.GapsNo[i], {16, y, 340, 30},
                 L::Label(10, palette::CameraTimber, false, true));
        y += 30;
    }
    if (!share) return;

    y += 14;
    kit.Button(content, "Del som PDF", {16, y, 200, 50}, L::Primary(), share);
    if (shareNote)
        kit.Text(content, shareNote->TextNo, {16, y + 62, 340, 40},
                 L::Label(10, shareNote->Ok ? palette::Ok : palette::Bad, false, true));
}

}  // namespace tommerly::app
