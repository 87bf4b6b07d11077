#include "app/placement/scan_flow.h"

#include <algorithm>
#include <cmath>

#include "app/placement/device_number.h"
#include "app/placement/placement_controller.h"
#include "app/placement/placement_flow.h"
#include "app/placement/scan_target_builder.h"
#include "core/placement/scan_fitter.h"
#include "engine/ar/ar_device.h"
#include "engine/ar/xr_origin.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace tommerly::app {
namespace {

constexpr float StoodEveryM = 1;  // how far the person walks before the path gains a point

}  // namespace

ScanFlow::ScanFlow(const Deps& deps) : _origin(deps.Origin), _placement(deps.Placement), _flow(deps.Flow) {}

double ScanFlow::OutlineM() const {
    if (!_target) return 0;
    return 2 * ((_target->MaxX() - _target->MinX()) + (_target->MaxZ() - _target->MinZ()));
}

bool ScanFlow::Begin() {
    engine::ArDevice* device = GetPlatform().Ar;
    engine::Transform* model = _placement ? _placement->Model.Get() : nullptr;
    if (!device || !device->DepthSupported() || !model || !_origin) {
        _state = State::NoDepth;
        Changed.Raise();
        return false;
    }
    // The model's surfaces are gathered once per model that loaded.
    if (!_target || _targetFor != model) {
        _target = std::make_shared<const core::ScanTarget>(ScanTargetBuilder::FromModel(*model));
        _targetFor = model;
    }
    _collector.Clear();
    _stoodAt.clear();
    _last.reset();
    _placedFromLast = false;
    _seenM = _triedAtM = 0;
    _triedAt = -1e9;
    device->SetDepthSensing(true);
    _state = State::Scanning;
    Changed.Raise();
    return true;
}

void ScanFlow::Stop() {
    if (engine::ArDevice* device = GetPlatform().Ar) device->SetDepthSensing(false);
    _state = State::Idle;
    Changed.Raise();
}

void ScanFlow::OnDisable() {
    if (_state == State::Scanning || _state == State::Found)
        if (engine::ArDevice* device = GetPlatform().Ar) device->SetDepthSensing(false);
}

void ScanFlow::ScanMore() {
    if (_state != State::Found) return;
    _state = State::Scanning;
    _triedAtM = _seenM;
    Changed.Raise();
}

bool ScanFlow::Accept() {
    if (_state != State::Found || !_last || !_last->Fit || !_placement) return false;
    _placement->PlaceFromScan(*_last->Fit, _stoodAt);
    _placedFromLast = true;
    if (engine::ArDevice* device = GetPlatform().Ar) device->SetDepthSensing(false);
    _state = State::Idle;
    if (_flow)
        _flow->PlacedByScan("Modellen er plassert fra skannet, ca. ±" + DeviceFixed(FoundMm(), 0) + " mm. " +
                            (HalfTurnOpen() ? "Står den motsatt vei? Trykk Snu 180°. " : "") +
                            "Sikt på et vindu eller en vegg for å kontrollere.");
    Changed.Raise();
    return true;
}

bool ScanFlow::HalfTurnOpen() const {
    return _last && _last->Fit && _last->Fit->HalfTurn;
}

void ScanFlow::TurnHalf() {
    if (!HalfTurnOpen()) return;
    core::ScanFit& fit = *_last->Fit;
    std::swap(fit.Pose, *fit.HalfTurn);
    if (_placedFromLast && _placement) _placement->FlipHalfTurn();
    Changed.Raise();
}

int ScanFlow::FoundMm() const {
    if (!_last || !_last->Fit || !_target) return 0;
    double worst = 0;
    for (const core::P3& c : _target->Corners())
        worst = std::max(worst, _last->Fit->ErrorMAt(c));
    return static_cast<int>(std::lround(worst * 1000));
}

std::string ScanFlow::ProgressText() const {
    const double outline = OutlineM();
    const double seen = std::min(_seenM, outline);
    return "Sett " + DeviceFixed(seen, 0) + " av " + DeviceFixed(outline, 0) + " m av omrisset";
}

std::string ScanFlow::FoundText() const {
    return "Fant huset — ±" + DeviceFixed(FoundMm(), 0) + " mm";
}

void ScanFlow::Update() {
    _clock = GetWorld().Time().Time;
    if (_fitting.Valid() && _fitting.IsDone()) {
        core::ScanOutcome o = _fitting.Get();
        _fitting = {};
        if (_state == State::Scanning) {
            _last = std::move(o);
            if (_last->Found()) {
                _state = State::Found;
                double walked = 0;
                for (size_t i = 1; i < _stoodAt.size(); ++i)
                    walked += glm::length(_stoodAt[i] - _stoodAt[i - 1]);
                _last->Fit->WalkedM = walked;
            }
            Changed.Raise();
        }
    }
    if (_state != State::Scanning) return;
    engine::ArDevice* device = GetPlatform().Ar;
    if (!device || !_origin) return;
    const engine::ArDepthFrame* frame = device->LatestDepth();
    if (!frame || frame->TimestampNs == _lastDepthNs) return;
    _lastDepthNs = frame->TimestampNs;
    const engine::XrOrigin& origin = *_origin;
    _collector.Add(*frame, origin);
    const glm::vec3 at = origin.SessionToWorld(frame->Eye).Position;
    if (_stoodAt.empty() || glm::length(at - _stoodAt.back()) >= StoodEveryM) _stoodAt.push_back(at);
    const double seen = core::ScanFitter::SeenLengthM(_collector.Points());
    if (std::abs(seen - _seenM) >= 0.5) {
        _seenM = seen;
        Changed.Raise();
    }
    TryFit();
}

void ScanFlow::TryFit() {
    if (_fitting.Valid() || _seenM < FirstFitShare * OutlineM()) return;
    if (_seenM < _triedAtM + FitEveryM || _clock < _triedAt + FitEverySeconds) return;
    _triedAtM = _seenM;
    _triedAt = _clock;
    std::shared_ptr<const core::ScanTarget> target = _target;
    _fitting = GetPlatform().Tasks.Run(
        [target, points = _collector.Points()] { return core::ScanFitter::Fit(*target, points); });
}

}  // namespace tommerly::app
