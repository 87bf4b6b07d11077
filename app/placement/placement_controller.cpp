#include "app/placement/placement_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/placement/device_number.h"
#include "core/placement/alignment.h"
#include "core/placement/levelling.h"
#include "core/placement/point_spread.h"
#include "engine/ar/ar_anchor.h"
#include "engine/ar/ar_anchor_manager.h"
#include "engine/ar/ar_raycast_manager.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace tommerly::app {

PlacementController::PlacementController(const Deps& deps)
    : _anchorManager(deps.AnchorManager), _raycastManager(deps.RaycastManager) {}
namespace {

constexpr float MaxRmsM = 0.05f;  // the inputs are single precision, so the limit is too
// Below this the model is still placed, but with a warning that gives the expected error.
constexpr double MinBaselineM = 2.0;
constexpr float TinyAxis = 1e-5f;
const glm::vec3 Up(0, 1, 0);

// What the person can do about points that disagree: walk nearer or farther, or find the corner at its
// height. Ends with a space, as the sentence after it follows.
std::string WhichWay(const core::PointSpread& s) {
    using Miss = core::PointSpread::Miss;
    if (s.Way == Miss::DistanceAgrees)
        return "Avstanden stemmer (" + DeviceFixed(s.MeasuredM, 1) + " m), men høyden skiller " +
               DeviceFixed(std::abs(s.HeightMissM), 1) + " m. ";
    // Short enough for the pick card: the refusal's two other sentences stand around it.
    const std::string by = DeviceFixed(std::abs(s.ModelM - s.MeasuredM), 1);
    const std::string against =
        " (" + DeviceFixed(s.MeasuredM, 1) + " m mot " + DeviceFixed(s.ModelM, 1) + " m i modellen). ";
    if (s.Way == Miss::TooClose) return "Det andre punktet står " + by + " m for nær det første" + against;
    return "Det andre punktet står " + by + " m for langt fra det første" + against;
}

}  // namespace

// The longer footprint side, in metres; 0 until a footprint is set, which NudgeTurnMm refuses.
float PlacementController::TurnReferenceM() const {
    return std::max(FootprintWidthM, FootprintDepthM);
}

// Drops only the collected pairs. The current fit, its anchor and _setPoints stay, so a placed
// model keeps its pose while new points are gathered.
void PlacementController::ClearPoints() {
    _model.clear();
    _world.clear();
}

// The two lists are matched by index, so they must grow and shrink together.
void PlacementController::AddCorrespondence(glm::vec3 modelPoint, glm::vec3 worldPoint) {
    _model.emplace_back(modelPoint.x, modelPoint.y, modelPoint.z);
    _world.emplace_back(worldPoint.x, worldPoint.y, worldPoint.z);
}

PlaceResult PlacementController::TryPlace() {
    if (_model.size() < 2)
        return {PlaceOutcome::TooFewPoints, "Marker to punkter — helst i hver sin ende av bygget."};
    core::Fit fit = core::Alignment::Solve(_model, _world);
    if (fit.ResidualRmsM > MaxRmsM) {
        return {PlaceOutcome::PointsDisagree,
                "Punktene stemmer ikke overens (" +
                    DeviceFixedAbove(fit.ResidualRmsM * 1000, MaxRmsM * 1000.0, 0) + " mm). " +
                    WhichWay(core::PointSpread::Of(_model[0], _model[1], _world[0], _world[1])) +
                    "Sjekk at du traff samme hjørne i modellen og i virkeligheten."};
    }
    PlaceResult result{PlaceOutcome::Placed, {}};
    if (fit.BaselineM < MinBaselineM) {
        const double tenMetres = core::Alignment::ExpectedError(TapSigmaM, fit.BaselineM, 10).TotalM;
        result = {PlaceOutcome::PlacedCloseTogether,
                  "Punktene står bare " + DeviceFixedBelow(fit.BaselineM, MinBaselineM, 1) +
                      " m fra hverandre. " + "Det gir ca. ±" + DeviceFixed(1000 * tenMetres, 0) +
                      " mm ti meter unna. Prøv å ta " + "dem lenger fra hverandre."};
        Warned.Raise(result.TextNo);
    }
    _fit = std::move(fit);
    _scan.reset();
    _setPoints.clear();
    for (const core::P3& w : _world)
        _setPoints.emplace_back(static_cast<float>(w.X()), static_cast<float>(w.Y()),
                                static_cast<float>(w.Z()));
    ApplyFit();
    Placed.Raise(*_fit);
    return result;
}

void PlacementController::PlaceFromScan(const core::ScanFit& fit, std::vector<glm::vec3> stoodAt) {
    _fit = fit.Pose;
    _scan = fit;
    _setPoints = std::move(stoodAt);
    ApplyFit();
    Placed.Raise(*_fit);
}

PlaceResult PlacementController::TryPlace(glm::vec3 modelPoint, glm::vec3 worldPoint) {
    AddCorrespondence(modelPoint, worldPoint);
    PlaceResult result = TryPlace();
    // Taking the refused pair off again leaves the earlier pairs ready for another attempt at the
    // last point.
    if (!result.Placed()) {
        _model.pop_back();
        _world.pop_back();
    }
    return result;
}

void PlacementController::ApplyFit() {
    // Without a model or a fit the nudges are still stored and take effect at the next call that
    // has both.
    if (!Model || !_fit) return;
    const float yawDeg = _yawNudgeDeg + static_cast<float>(_fit->YawDeg());
    const glm::quat rotation = glm::angleAxis(glm::radians(yawDeg), Up);
    // The shift is added after the turn, in world axes, so a nudge moves the same way whatever the
    // yaw.
    const glm::vec3 position =
        glm::vec3(static_cast<float>(_fit->Translation.X()), static_cast<float>(_fit->Translation.Y()),
                  static_cast<float>(_fit->Translation.Z())) +
        _nudge;

    // Read before _anchorObject is overwritten below, or the old anchor could no longer be
    // destroyed.
    engine::GameObject* previous = _anchorObject.Get();
    engine::GameObject* anchorObject = GetWorld().CreateObject("TommerlyAnchor");
    _anchorObject = anchorObject;
    anchorObject->GetTransform().SetPositionAndRotation(position, rotation);
    _anchor = anchorObject->AddComponent<engine::ArAnchor>();
    _anchorPosition = position;

    // The model must hang under the new anchor before the old one goes at the end of the frame.
    Model->SetParent(&anchorObject->GetTransform(), false);
    Model->SetLocalRotation(_tilt);
    // Makes the tilt pivot on the footprint centre c: a model point p lands at tilt·p + c −
    // tilt·c, which is c itself for p = c. Without a tilt the offset is zero.
    Model->SetLocalPosition(FootprintCentreLocal - _tilt * FootprintCentreLocal);
    if (previous) GetWorld().Destroy(previous);
}

void PlacementController::Nudge(glm::vec3 axis, float stepMm) {
    const float len = glm::length(axis);
    const glm::vec3 dir = len > TinyAxis ? axis / len : glm::vec3(0);
    _nudge += dir * (stepMm / 1000);
    ApplyFit();
}

void PlacementController::NudgeYaw(float degrees) {
    if (!AdvancedRotation) {
        Warned.Raise("Rotasjon ligger under Avansert. Modellen står i vater som standard.");
        return;
    }
    _yawNudgeDeg += degrees;
    ApplyFit();
}

void PlacementController::NudgeTurnMm(int sign, float stepMm) {
    const float length = TurnReferenceM();
    if (!(length > 0)) {
        Warned.Raise("Vet ikke hvor langt bygget er ennå — kan ikke dreie i mm.");
        return;
    }
    // The turn that moves the far end of the building sideways by one step.
    NudgeYaw(static_cast<float>(sign * core::Levelling::TurnDegreesForOffset(length, stepMm / 1000)));
}

void PlacementController::NudgeCorner(int cornerX, int cornerZ, int sign, float stepMm) {
    const float w = FootprintWidthM, d = FootprintDepthM;
    if (!(w > 0) || !(d > 0)) {
        Warned.Raise("Vet ikke hvor stort bygget er ennå — kan ikke vatre.");
        return;
    }
    const float angle = static_cast<float>(core::Levelling::CornerRiseDegrees(w, d, stepMm / 1000));
    if (!(angle > 0)) {
        Warned.Raise(DeviceFixed(stepMm, 0) + " mm er for mye å vippe på én gang.");
        return;
    }
    // About the diagonal through the corner's two neighbours, turned the way that lifts the corner.
    glm::vec3 axis(w * static_cast<float>(cornerX), 0, -d * static_cast<float>(cornerZ));
    const float len = glm::length(axis);
    if (!(len > TinyAxis)) return;
    axis /= len;
    const glm::vec3 corner(w * static_cast<float>(cornerX) / 2, 0, d * static_cast<float>(cornerZ) / 2);
    const float lifting = (glm::angleAxis(glm::radians(angle), axis) * corner).y < 0 ? -angle : angle;
    _tilt = glm::normalize(glm::angleAxis(glm::radians(static_cast<float>(sign) * lifting), axis) * _tilt);
    ApplyFit();
}

void PlacementController::ResetNudge() {
    _nudge = glm::vec3(0);
    // FlipHalfTurn stores its turn here too, so a reset also undoes a flip.
    _yawNudgeDeg = 0;
    _tilt = glm::quat(1, 0, 0, 0);
    ApplyFit();
}

void PlacementController::FlipHalfTurn() {
    // A scan that fitted both ways knows where the other way stands; a turn about the anchor would not.
    if (_scan && _scan->HalfTurn) {
        std::swap(_scan->Pose, *_scan->HalfTurn);
        _fit = _scan->Pose;
        ApplyFit();
        return;
    }
    _yawNudgeDeg += 180;
    ApplyFit();
}

float PlacementController::ConfidenceMmAt(glm::vec3 worldPoint) const {
    if (!_fit) return -1;
    if (_scan) {
        // The fit's own estimate at the model point there, plus the tracker's drift since the scan: a
        // millimetre for every metre the phone is from where the person scanned from.
        const float c = std::cos(static_cast<float>(_fit->YawRad)),
                    s = std::sin(static_cast<float>(_fit->YawRad));
        const glm::vec3 w = worldPoint - glm::vec3(static_cast<float>(_fit->Translation.X()),
                                                   static_cast<float>(_fit->Translation.Y()),
                                                   static_cast<float>(_fit->Translation.Z()));
        const core::P3 model(w.x * c - w.z * s, w.y, w.z * c + w.x * s);
        // The phone's distance from the scan path, not the point's: the fit's own estimate already grows
        // with the point's reach from the faces scanned.
        const engine::Camera* cam = engine::Camera::Main(GetWorld());
        const glm::vec3 phone = cam ? cam->GetTransform().Position() : worldPoint;
        float away = std::numeric_limits<float>::infinity();
        for (const glm::vec3& p : _setPoints)
            away = std::min(away, glm::length(phone - p));
        if (!std::isfinite(away)) away = 0;
        return static_cast<float>(1000 * _scan->ErrorMAt(model)) + away;
    }
    const float d = glm::length(worldPoint - _anchorPosition);
    const double b = std::max(_fit->BaselineM, 0.2);
    // The two-tap error at that distance, plus 10 mm for every metre from the anchor.
    return static_cast<float>(10.0 * d + 1000 * core::Alignment::ExpectedError(TapSigmaM, b, d).TotalM);
}

void PlacementController::Update() {
    if (!_fit || !_anchor || !Warned.HasSubscribers()) return;
    const engine::Camera* cam = engine::Camera::Main(GetWorld());
    if (!cam) return;
    const glm::vec3 at = cam->GetTransform().Position();
    // The user has walked away only when far from every point they set: standing at the second corner just
    // after placing is not walking away from the first, where the anchor is.
    float d = std::numeric_limits<float>::infinity();
    for (const glm::vec3& p : _setPoints)
        d = std::min(d, glm::length(at - p));
    // With points set at 0 and 12 m on a line and the default 8 m limit, standing at 13 m is 1 m
    // away and silent, while 21 m is 9 m away and warns.
    if (!(d > ReanchorAfterM)) return;
    // Raised every frame while it holds; the sentence is made again only when one of its figures changes.
    const float confidence = ConfidenceMmAt(at);
    // Rounded to whole numbers because the sentence shows no decimals; smaller movements reuse the
    // text.
    const std::pair<long, long> figures{std::lround(d), std::lround(confidence)};
    if (_walkAwayText.empty() || figures != _walkAwayFigures) {
        _walkAwayFigures = figures;
        _walkAwayText = "Du har gått " + DeviceFixed(d, 0) + " m fra festepunktet. " +
                        "Usikkerheten er nå ca. ±" + DeviceFixed(confidence, 0) + " mm — " +
                        "fest på nytt ved neste vegg.";
    }
    Warned.Raise(_walkAwayText);
}

}  // namespace tommerly::app
