#include "app/screens/drawing/anchor_picker.h"

#include "app/placement/device_number.h"
#include "app/placement/placement_flow.h"
#include "app/screens/drawing/corner_snap.h"
#include "app/screens/drawing/drawing_markers.h"
#include "app/screens/drawing/tool_card.h"
#include "app/screens/kit/kit.h"
#include "core/common/invariant_number.h"
#include "engine/platform/log.h"
#include "engine/scene/game_object.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using Dot = DrawingMarkers::Dot;

namespace {

std::string VectorText(glm::vec3 v) {
    using core::InvariantNumber;
    return "(" + InvariantNumber::Fixed(v.x, 2) + ", " + InvariantNumber::Fixed(v.y, 2) + ", " +
           InvariantNumber::Fixed(v.z, 2) + ")";
}

}  // namespace

void AnchorPicker::Build(Kit& kit, engine::GameObject& ui, std::function<void()> cancel,
                         std::function<void()> confirm) {
    const ToolCard card = ToolCard::Build(
        kit, ui, "PickCard",
        {.Size = 14, .Color = palette::Ink, .Align = engine::TextAnchor::UpperCenter, .Rich = true},
        {"Avbryt", "Avbryt", std::move(cancel)}, {"Sett", "Sett ankerpunkt", std::move(confirm)});
    _card = card.Root;
    _cardText = card.Text;
    _cardText->Content = _text;
}

void AnchorPicker::Start() {
    _stage = Stage::First;
    _aimed.reset();
    _aimedModel.reset();
    _markers.HideDot(Dot::FirstAnchor);
    _markers.HideDot(Dot::Aim);
    if (_card) {
        _card->SetActive(true);
        _card->GetTransform().SetAsLastSibling();
    }
    SayStage();
}

void AnchorPicker::Aim(const CornerSnap& snap, glm::vec3 modelPoint) {
    _aimed = snap.Point;
    _aimedModel = modelPoint;
    _markers.ShowDot(Dot::Aim, palette::Timber, snap.Point);
    Say("Snappet til et hjørne, " + DeviceFixed(snap.DistanceM * 1000, 0) +
        " mm fra trykket ditt. Hold <b>øvre venstre hjørne av telefonen</b> i dette punktet, og trykk Sett "
        "ankerpunkt.");
}

AnchorPicker::Confirmed AnchorPicker::Confirm(PlacementFlow* flow, std::optional<glm::vec3> phoneAt,
                                              const std::optional<std::string>& whyNotTracking,
                                              engine::Log& log) {
    if (!_aimed) return Confirmed::NothingAimed;
    if (!flow || !phoneAt) return Confirmed::Unable;
    // A point set while AR has lost the phone would pin the model to a guess.
    if (whyNotTracking) {
        Say(*whyNotTracking);
        return Confirmed::Refused;
    }
    // The pair: the corner tapped on the drawing, and where the phone is on the site.
    const glm::vec3 model = _aimedModel.value_or(*_aimed);
    const glm::vec3 world = *phoneAt;
    std::string line =
        "[punkt] " + std::to_string(static_cast<int>(_stage)) + ": telefonen står i " + VectorText(world);
    if (_stage == Stage::Second)
        line += ", " + core::InvariantNumber::Fixed(flow->MetresFromFirst(), 2) + " m fra første";
    log.Info(line);
    const bool first = _stage == Stage::First;
    // The flow's own first corner follows the one picked here, so that the check screen names it alike.
    if (first) flow->RememberFirstModelPoint(model);
    const PickResult result = flow->AddPickedPair(first, model, world);
    if (result.Outcome == PickOutcome::FirstLost) {
        // The first corner is picked again, on the drawing and on the site.
        _markers.HideDot(Dot::FirstAnchor);
        _aimed.reset();
        _markers.HideDot(Dot::Aim);
        _stage = Stage::First;
        Say(result.TextNo);
        return Confirmed::FirstAgain;
    }
    if (!result.Accepted()) {
        Say(result.TextNo);
        return Confirmed::Refused;
    }
    if (!first) return Confirmed::Placed;
    _markers.ShowDot(Dot::FirstAnchor, palette::DrawingAnchor, *_aimed);
    _aimed.reset();
    _markers.HideDot(Dot::Aim);
    _stage = Stage::Second;
    SayStage();
    return Confirmed::FirstSet;
}

void AnchorPicker::End() {
    _stage = Stage::Off;
    _aimed.reset();
    _aimedModel.reset();
    _markers.HideDot(Dot::Aim);
    _markers.HideDot(Dot::FirstAnchor);
    if (_card) _card->SetActive(false);
}

void AnchorPicker::Interrupt() {
    _stage = Stage::Off;
    if (_card) _card->SetActive(false);
}

void AnchorPicker::SayStage() {
    Say(_stage == Stage::Second
            ? "Velg andre ankerpunkt. Gå til hjørnet diagonalt overfor og trykk det på tegningen."
            : "Velg første ankerpunkt. Trykk hjørnet på tegningen.");
}

void AnchorPicker::Say(std::string s) {
    _text = std::move(s);
    if (engine::Text* t = _cardText.Get()) t->Content = _text;
}

}  // namespace tommerly::app
