#include "app/placement/placement_flow.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/model/element_bundle.h"
#include "app/model/marker_paint.h"
#include "app/placement/device_number.h"
#include "app/placement/placement_controller.h"
#include "app/work/model_loader.h"
#include "core/common/invariant_number.h"
#include "core/model/element_index.h"
#include "engine/ar/ar_device.h"
#include "engine/ar/ar_raycast_manager.h"
#include "engine/physics/box_collider.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/primitives.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::app {

PlacementFlow::PlacementFlow(const Deps& deps)
    : _loader(deps.Loader), _placement(deps.Placement), _raycaster(deps.Raycaster), _cam(deps.Cam) {}
namespace {

constexpr float MinSecondPointM = 2.0f;
constexpr const char* FirstLostText =
    "AR ble startet på nytt, så det første punktet står ikke lenger der det ble satt. Sett det første "
    "punktet på nytt.";
constexpr float MarkerSizeM = 0.08f;
constexpr glm::vec4 MarkerColour{0.18f, 0.8f, 0.25f, 1};

// For log lines: "(1.23, 0.00, -4.56)".
std::string VectorText(glm::vec3 v) {
    using core::InvariantNumber;
    return "(" + InvariantNumber::Fixed(v.x, 2) + ", " + InvariantNumber::Fixed(v.y, 2) + ", " +
           InvariantNumber::Fixed(v.z, 2) + ")";
}

std::string Guessed(bool guessed) {
    return guessed ? " (GJETTET)" : "";
}

}  // namespace

// Fills in only what the constructor was not given.
void PlacementFlow::Awake() {
    if (!_placement) _placement = Object().GetComponent<PlacementController>();
    if (!_cam) _cam = engine::Camera::Main(GetWorld());
}

void PlacementFlow::OnEnable() {
    Bind();
}

void PlacementFlow::OnDisable() {
    _onReady.Reset();
    _onProgress.Reset();
    // Cleared together with the subscriptions so that enabling the component again subscribes
    // anew.
    _bound = false;
}

void PlacementFlow::Bind() {
    if (!_loader) return;
    if (!_bound) {
        _onReady = _loader->Ready.Subscribe([this] { OnReady(); });
        _onProgress = _loader->Progress.Subscribe([this](const std::string& s) { OnProgress(s); });
        _bound = true;
    }
    OnProgress(_loader->Stage());
}

void PlacementFlow::OnProgress(const std::string& stage) {
    // Progress that arrives after loading must not replace the hints about the corners.
    if (_step == Step::NotReady) Say("Laster modellen … " + stage);
}

void PlacementFlow::OnReady() {
    if (ChooseModelPoints()) {
        Go(Step::FirstCorner);
    } else {
        // The step stays NotReady, and MarkCorner does nothing as long as there are no model
        // points.
        Say("Modellen har ingen målbar grunnflate — kan ikke plasseres.");
    }
}

std::optional<ModelCorners> PlacementFlow::ChooseCorners(const std::vector<core::ElementPtr>& all) {
    constexpr double Inf = std::numeric_limits<double>::infinity();
    // The centres tell whether the walls stand in both directions; the bounds say where the outer faces
    // are. A person on site aims at the corner they see, where two outer faces meet.
    double centreMinX = Inf, centreMaxX = -Inf, centreMinZ = Inf, centreMaxZ = -Inf;
    double minX = Inf, maxX = -Inf, minZ = Inf, maxZ = -Inf;
    double floorY = Inf;
    int count = 0;
    for (const core::ElementPtr& e : all) {
        // Indexes 0 and 2 of the centre are read below, so all three coordinates must be there.
        if (!e || e->Kind != "wall" || e->CentreMm.size() < 3) continue;
        ++count;
        const std::vector<double>& c = e->CentreMm;
        centreMinX = std::min(centreMinX, c[0]);
        centreMaxX = std::max(centreMaxX, c[0]);
        centreMinZ = std::min(centreMinZ, c[2]);
        centreMaxZ = std::max(centreMaxZ, c[2]);
        // A wall that states no bounds reaches as far as its centre.
        for (const std::vector<double>* reach : {&e->CentreMm, &e->MinMm, &e->MaxMm}) {
            if (reach->size() < 3) continue;
            minX = std::min(minX, (*reach)[0]);
            maxX = std::max(maxX, (*reach)[0]);
            minZ = std::min(minZ, (*reach)[2]);
            maxZ = std::max(maxZ, (*reach)[2]);
        }
        // The floor is the lowest underside of the walls. A wall without bounds offers its centre
        // height instead.
        floorY = std::min(floorY, e->MinMm.size() >= 2 ? e->MinMm[1] : c[1]);
    }
    // The test uses centres because bounds alone mislead: one wall 10 m long and 0.2 m thick has
    // an extent both ways but a single centre, and its rectangle is no building outline.
    if (count == 0 || !(centreMaxX > centreMinX) || !(centreMaxZ > centreMinZ)) return std::nullopt;
    // Millimetres to metres for the diagonal: an outline of 12000 by 9000 gives 12 and 9, and a
    // distance of 15 m.
    const double dz = (maxZ - minZ) / 1000, dx = (maxX - minX) / 1000;
    return ModelCorners{ElementBundle::FileMmToMetres(minX, floorY, minZ),
                        ElementBundle::FileMmToMetres(maxX, floorY, maxZ), std::sqrt(dz * dz + dx * dx),
                        count};
}

bool PlacementFlow::ChooseModelPoints() {
    if (!_loader || !_loader->Bundle() || !_loader->Bundle()->Index()) return false;
    const std::optional<ModelCorners> corners = ChooseCorners(_loader->Bundle()->Index()->All());
    if (!corners) return false;
    _modelA = corners->A;
    _modelB = corners->B;
    _haveModelPoints = true;
    if (_placement) {
        _placement->FootprintWidthM = std::abs(_modelB.x - _modelA.x);
        _placement->FootprintDepthM = std::abs(_modelB.z - _modelA.z);
        _placement->FootprintCentreLocal = (_modelA + _modelB) * 0.5f;
    }
    GetPlatform().Log.Info("[Tommerly] placement baseline " +
                           core::InvariantNumber::Fixed(corners->BaselineM, 1) + " m across " +
                           std::to_string(corners->Walls) + " walls");
    return true;
}

void PlacementFlow::Go(Step s) {
    // Set before the event, so a listener that asks Current() gets the new step.
    _step = s;
    StepChanged.Raise(s);
    Say(WordingFor(s));
}

std::string PlacementFlow::WordingFor(Step s) const {
    switch (s) {
        case Step::NotReady:
            return _loader ? "Laster modellen … " + _loader->Stage() : "Laster modellen …";
        case Step::FirstCorner:
            return "Velg første ankerpunkt. Sikt midt i skjermen mot hjørnet.";
        case Step::SecondCorner:
            return "Velg andre ankerpunkt — hjørnet diagonalt overfor, minst 2 m unna. Sikt midt i skjermen "
                   "mot "
                   "det.";
        case Step::Placed:
            return "Modellen er festet, " + DeviceFixed(_placement ? _placement->BaselineM() : 0, 1) +
                   " m mellom punktene. " +
                   "Står den motsatt vei? Trykk Snu 180°. Ellers: sikt på et vindu eller en vegg for å "
                   "kontrollere.";
    }
    return {};
}

void PlacementFlow::SayStepAgain() {
    Say(WordingFor(_step));
}

void PlacementFlow::Say(const std::string& s) {
    // An empty text raises no event.
    if (!s.empty()) Hint.Raise(s);
}

float PlacementFlow::MetresFromFirst() const {
    if (!_haveWorldA || !_cam) return 0;
    // A straight line that includes height: a phone held 1.5 m directly above the first corner
    // reads 1.5 m, not 0.
    return glm::length(_cam->GetTransform().Position() - _worldA);
}

float PlacementFlow::AimedMetresFromFirst() {
    if (!_haveWorldA || !_cam) return 0;
    if (_pending) return glm::length(*_pending - _worldA);
    if (const std::optional<glm::vec3> aimed = PointUnderAim()) return glm::length(*aimed - _worldA);
    const glm::vec3 d = _cam->GetTransform().Position() - _worldA;
    return glm::length(glm::vec2(d.x, d.z));
}

std::optional<glm::vec3> PlacementFlow::PointUnderAim() {
    if (!_raycaster) return std::nullopt;
    const engine::Screen& screen = GetPlatform().Screen;
    const glm::vec2 middle(static_cast<float>(screen.Width) / 2, static_cast<float>(screen.Height) / 2);
    if (!_raycaster->Raycast(middle, _hits,
                             engine::TrackableType::PlaneWithinPolygon | engine::TrackableType::FeaturePoint))
        return std::nullopt;
    return _hits[0].HitPose.Position;
}

std::optional<float> PlacementFlow::GroundBeyondReachM() {
    if (!_raycaster || !_cam) return std::nullopt;
    const engine::Screen& screen = GetPlatform().Screen;
    const glm::vec2 middle(static_cast<float>(screen.Width) / 2, static_cast<float>(screen.Height) / 2);
    if (!_raycaster->Raycast(middle, _hits, engine::TrackableType::Planes)) return std::nullopt;
    const glm::vec3 d = _hits[0].HitPose.Position - _cam->GetTransform().Position();
    return glm::length(glm::vec2(d.x, d.z));
}

PlacementFlow::Capture PlacementFlow::CapturePoint() {
    engine::Log& log = GetPlatform().Log;
    if (const std::optional<glm::vec3> aimed = PointUnderAim()) {
        _guessed = false;
        log.Info("[plassering] punkt på flate: " + VectorText(*aimed));
        return {aimed, ""};
    }
    // Found ground under the aim, only not this far off: a phone makes out the ground a few metres round
    // it, so a point guessed ahead would be metres from the one aimed at. Walking there finds it.
    if (const std::optional<float> far = GroundBeyondReachM()) {
        log.Info("[plassering] siktet treffer bakken " + core::InvariantNumber::Fixed(*far, 1) +
                 " m unna, utenfor flaten som er funnet");
        return {std::nullopt, "Siktet treffer bakken " + DeviceFixed(*far, 1) +
                                  " m unna — lenger enn telefonen har funnet flaten. Gå nærmere punktet, og "
                                  "sikt på nytt."};
    }
    if (!_cam) return {std::nullopt, "Ingen kamera."};
    const engine::Transform& t = _cam->GetTransform();
    const glm::vec3 world = t.Position() + t.Forward() * FallbackDistanceM;
    _guessed = true;
    log.Warning("[plassering] INGEN FLATE — gjettet " + fmt::format("{}", FallbackDistanceM) + " m foran " +
                "kameraet: " + VectorText(world) + ". Sikt mot bakken og la den finne flaten.");
    // The texts say 3 m whatever the distance is set to.
    Say("Fant ingen flate under siktet. Punktet er GJETTET 3 m foran deg. Sikt mot bakken, vent til den "
        "finner "
        "flaten, og fest på nytt.");
    return {world, ""};
}

void PlacementFlow::MarkCorner() {
    // The person's tap: a browser starts its AR camera only from one.
    if (engine::ArDevice* ar = GetPlatform().Ar) ar->RequestFromGesture();
    if (!_haveModelPoints) return;
    engine::Log& log = GetPlatform().Log;
    if (!_pending) {
        const Capture captured = CapturePoint();
        if (!captured.Point) {
            Say(captured.WhyNot);
            return;
        }
        const glm::vec3 p = *captured.Point;
        _pending = p;
        ShowPending();
        StepChanged.Raise(_step);
        const float fromFirst = _haveWorldA ? glm::length(p - _worldA) : 0.0f;
        if (_guessed) {
            Say("Punktet er GJETTET 3 m foran deg — ingen flate funnet. Sikt mot bakken og trykk Sikt på "
                "nytt.");
        } else if (_step == Step::SecondCorner) {
            Say("Punktet står " + DeviceFixed(fromFirst, 1) + " m fra det første. Hold venstre hjørne " +
                "av telefonen i det, og trykk Sett ankerpunkt.");
        } else {
            Say("Hold venstre hjørne av telefonen i dette punktet, og trykk Sett ankerpunkt.");
        }
        log.Info("[plassering] siktet punkt " + VectorText(p) + ", " +
                 core::InvariantNumber::Fixed(fromFirst, 2) + " m fra første");
        return;
    }

    const glm::vec3 p = *_pending;
    _pending.reset();
    ShowPending();
    if (_step == Step::FirstCorner) {
        if (_placement) {
            _placement->ClearPoints();
            _placement->AddCorrespondence(_modelA, p);
        }
        SetFirstWorldPoint(p);
        log.Info("[plassering] første punkt festet" + Guessed(_guessed));
        Go(Step::SecondCorner);
    } else if (_step == Step::SecondCorner) {
        if (FirstPointLost()) {
            log.Info("[plassering] AR begynte på nytt etter det første punktet: det settes på nytt");
            BeginPicking();
            Say(FirstLostText);
            return;
        }
        const float d = glm::length(_worldA - p);
        log.Info("[plassering] andre punkt: " + core::InvariantNumber::Fixed(d, 2) + " m fra det første" +
                 Guessed(_guessed));
        if (_haveWorldA && d < MinSecondPointM) {
            StepChanged.Raise(_step);
            Say("Bare " + DeviceFixedBelow(d, MinSecondPointM, 1) +
                " m mellom punktene — det er for lite til å regne " +
                "retningen. Gå lenger unna, helst til hjørnet diagonalt overfor, og fest det andre punktet "
                "der. "
                "Det første står fortsatt.");
            return;
        }
        if (!_placement) return;
        const PlaceResult placed = _placement->TryPlace(_modelB, p);
        if (!placed.Placed()) {
            Say(placed.TextNo + " Det første punktet står fortsatt — fest det andre på nytt.");
            log.Warning("[plassering] avvist: " + placed.TextNo);
            return;
        }
        log.Info("[plassering] festet, basislinje " +
                 core::InvariantNumber::Fixed(_placement->BaselineM(), 2) + " m");
        if (_loader) _loader->ShowModel(true);
        Go(Step::Placed);
    }
}

// Brings the marker in line with _pending, so call it after every change to that field. The sphere
// is made on first use and then only hidden, shown and moved.
void PlacementFlow::ShowPending() {
    if (!_pending) {
        if (_marker) _marker->SetActive(false);
        return;
    }
    if (!_marker) {
        _marker = engine::Primitives::CreateSphere(Object(), "AimedPoint");
        _marker->GetTransform().SetLocalScale(glm::vec3(MarkerSizeM));
        MarkerPaint::Paint(_marker, MarkerColour);
        // With its collider off, the marker does not get in the way of physics queries.
        if (auto* c = _marker->GetComponent<engine::BoxCollider>()) c->SetEnabled(false);
    }
    _marker->GetTransform().SetPosition(*_pending);
    _marker->SetActive(true);
}

void PlacementFlow::AimAgain() {
    if (!_pending) return;
    _pending.reset();
    ShowPending();
    StepChanged.Raise(_step);
    Say(WordingFor(_step));
}

void PlacementFlow::PlacedByScan(const std::string& wording) {
    _pending.reset();
    ShowPending();
    if (_loader) _loader->ShowModel(true);
    _step = Step::Placed;
    StepChanged.Raise(_step);
    Say(wording);
}

// Like AimAgain, but gives no hint, for callers that go on to say something else.
void PlacementFlow::ClearPending() {
    if (!_pending) return;
    _pending.reset();
    ShowPending();
    StepChanged.Raise(_step);
}

void PlacementFlow::Flip() {
    // Before placement there is no pose to turn.
    if (_step != Step::Placed) return;
    if (_placement) _placement->FlipHalfTurn();
    Say("Snudd. Trykk igjen hvis den fortsatt står feil vei.");
}

// Starts over with the corners but leaves the model visible and its current fit in force, since
// ClearPoints removes only collected pairs. Restart does the same and hides the model.
void PlacementFlow::BeginPicking() {
    if (_placement) _placement->ClearPoints();
    _pending.reset();
    ShowPending();
    // Forgetting the first corner makes MetresFromFirst return 0 until a new one is set.
    _haveWorldA = false;
    _worldA = glm::vec3(0);
    Go(_haveModelPoints ? Step::FirstCorner : Step::NotReady);
}

void PlacementFlow::SetFirstWorldPoint(glm::vec3 world) {
    _worldA = world;
    _haveWorldA = true;
    const engine::ArDevice* ar = GetPlatform().Ar;
    _spaceOfA = ar ? ar->TrackingSpace() : 0;
}

bool PlacementFlow::FirstPointLost() const {
    const engine::ArDevice* ar = GetPlatform().Ar;
    return _haveWorldA && ar && ar->TrackingSpace() != _spaceOfA;
}

void PlacementFlow::Restart() {
    BeginPicking();
    if (_loader) _loader->ShowModel(false);
}

PickResult PlacementFlow::AddPickedPair(bool first, glm::vec3 modelLocal, glm::vec3 world) {
    _haveModelPoints = true;
    engine::Log& log = GetPlatform().Log;
    if (first) {
        if (_placement) {
            _placement->ClearPoints();
            _placement->AddCorrespondence(modelLocal, world);
        }
        SetFirstWorldPoint(world);
        log.Info("[plassering] punkt 1: modell " + VectorText(modelLocal) + ", verden " + VectorText(world));
        Go(Step::SecondCorner);
        return {PickOutcome::FirstSet, {}};
    }
    if (FirstPointLost()) {
        log.Info("[plassering] AR begynte på nytt etter det første punktet: det settes på nytt");
        BeginPicking();
        return {PickOutcome::FirstLost, FirstLostText};
    }
    const float d = glm::length(world - _worldA);
    if (d < MinSecondPointM) {
        return {PickOutcome::TooClose, "Bare " + DeviceFixedBelow(d, MinSecondPointM, 1) +
                                           " m mellom punktene — for lite til å regne " +
                                           "retningen. Gå til et hjørne lenger unna. Det første står."};
    }
    if (!_placement) return {PickOutcome::Refused, {}};
    PlaceResult placed = _placement->TryPlace(modelLocal, world);
    if (!placed.Placed()) return {PickOutcome::Refused, std::move(placed.TextNo)};
    _modelB = modelLocal;
    if (_loader) _loader->ShowModel(true);
    log.Info("[plassering] festet, basislinje " + core::InvariantNumber::Fixed(_placement->BaselineM(), 2) +
             " m");
    Go(Step::Placed);
    return {PickOutcome::Placed, std::move(placed.TextNo)};
}

}  // namespace tommerly::app
