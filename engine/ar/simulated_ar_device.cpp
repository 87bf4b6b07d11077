#include "engine/ar/simulated_ar_device.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/platform/platform.h"

namespace tommerly::engine {
namespace {

constexpr int64_t BootNs = 3'600'000'000'000;  // the device has been up an hour when the app starts
constexpr size_t MaxPoints = 1500;             // a phone's point cloud is sparse
constexpr int GridSide = 5;                    // rays a side of the grid that looks for the ground each frame
constexpr int PointsPerFrame = 12;             // point-cloud rays each frame
constexpr float SeeAnythingM = 15;             // beyond this the camera makes out no features
constexpr double BlindSeconds = 0.5;           // of seeing nothing before tracking is lost
// Counted from the last step that was too fast, so one quick jerk causes a visible loss of
// tracking instead of a single-step flicker.
constexpr double MotionHoldSeconds = 0.3;

// Positive when the path o, a, b turns left, negative when it turns right, zero when the three lie
// on one line.
float Cross(glm::vec2 o, glm::vec2 a, glm::vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Andrew's monotone chain; counter-clockwise in (x, z) seen with x right and z up on paper.
std::vector<glm::vec2> ConvexHull(std::vector<glm::vec2> p) {
    std::sort(p.begin(), p.end(),
              [](glm::vec2 a, glm::vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Needs the sorted order from above, since unique removes only neighbouring duplicates.
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 3) return p;
    std::vector<glm::vec2> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        // Equality pops as well, so points in the middle of a straight edge are dropped.
        while (k >= 2 && Cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    // Walks back for the upper chain. The bound t keeps the pops from eating into the finished
    // lower chain.
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross(h[k - 2], h[k - 1], p[i - 1]) <= 0)
            --k;
        h[k++] = p[i - 1];
    }
    // The walk ends on the starting point again, so the last entry is cut. Points all on one line
    // leave just two, which callers detect by a size under 3.
    h.resize(k - 1);
    return h;
}

// Relies on the counter-clockwise order ConvexHull gives: a point is outside as soon as it lies
// right of one edge. Points exactly on an edge count as inside.
bool InsideConvex(const std::vector<glm::vec2>& hull, glm::vec2 q) {
    if (hull.size() < 3) return false;
    for (size_t i = 0; i < hull.size(); ++i)
        if (Cross(hull[i], hull[(i + 1) % hull.size()], q) < 0) return false;
    return true;
}

glm::quat SmallTurn(glm::vec3 degrees) {
    return glm::angleAxis(glm::radians(degrees.y), glm::vec3(0, 1, 0)) *
           glm::angleAxis(glm::radians(degrees.x), glm::vec3(1, 0, 0)) *
           glm::angleAxis(glm::radians(degrees.z), glm::vec3(0, 0, 1));
}

}  // namespace

SimulatedArDevice::SimulatedArDevice(Platform& platform, uint64_t seed)
    : _platform(platform),
      _site(std::make_unique<SimulatedSite>(platform)),
      _rng(seed),
      _depthRng(seed ^ 0x9e3779b97f4a7c15ull) {
    _cloudId = NextId();
}

SimulatedArDevice::~SimulatedArDevice() = default;

// A zero, negative or NaN sigma gives exactly 0 and draws nothing from the generator. Switching
// one error off therefore shifts the random numbers all later draws get.
float SimulatedArDevice::Normal(float sigma) {
    if (!(sigma > 0)) return 0;
    return std::normal_distribution<float>(0, sigma)(_rng);
}

// Takes effect at once, and StepState then reapplies it on each step, so the normal transitions
// stay suspended while it is held.
void SimulatedArDevice::HoldState(ArSessionState state, NotTrackingReason reason) {
    _held = Held{state, reason};
    _state = state;
    _reason = reason;
}

void SimulatedArDevice::StartSession() {
    _running = true;
}

// Falls back to Ready only from the two session states. A check or installation under way is left
// to finish.
void SimulatedArDevice::StopSession() {
    _running = false;
    if (_state == ArSessionState::SessionInitializing || _state == ArSessionState::SessionTracking)
        Go(ArSessionState::Ready, NotTrackingReason::None);
}

void SimulatedArDevice::ResetSession() {
    _planes.clear();
    _groundPending.clear();
    _groundHull.clear();
    _groundSeen = 0;
    _points.clear();
    _nextPoint = 0;
    _depth.reset();
    _anchors.clear();
    _hasPose = false;
    if (_state == ArSessionState::SessionInitializing || _state == ArSessionState::SessionTracking)
        Go(ArSessionState::SessionInitializing, NotTrackingReason::Initializing);
}

// Restarting the timer makes it measure the time spent in the current state with the current
// reason, which is what StepState compares with its durations.
void SimulatedArDevice::Go(ArSessionState s, NotTrackingReason r) {
    _state = s;
    _reason = r;
    _timer = 0;
}

// The order sets which cause is reported when several apply: a condition set from outside wins,
// then darkness, then fast motion, then an empty view.
NotTrackingReason SimulatedArDevice::Trouble() const {
    if (_condition != NotTrackingReason::None) return _condition;
    if (AmbientLux < 10) return NotTrackingReason::InsufficientLight;
    if (_time < _motionUntil) return NotTrackingReason::ExcessiveMotion;
    if (_blindFor >= BlindSeconds) return NotTrackingReason::InsufficientFeatures;
    return NotTrackingReason::None;
}

// Makes at most one transition per call, so even a very long step passes through the states one by
// one.
void SimulatedArDevice::StepState(double dt) {
    _timer += dt;
    if (_held) {
        _state = _held->state;
        _reason = _held->reason;
        return;
    }
    using S = ArSessionState;
    using R = NotTrackingReason;
    switch (_state) {
        case S::None:
            if (_running) Go(S::CheckingAvailability, R::None);
            break;
        case S::CheckingAvailability:
            if (_timer < CheckSeconds) break;
            if (Availability == Support::Unsupported) {
                Go(S::Unsupported, R::Unsupported);
            } else if (Availability == Support::NeedsInstall) {
                Go(S::NeedsInstall, R::None);
            } else {
                Go(S::Ready, R::None);
            }
            break;
        case S::NeedsInstall:
            if (_running && InstallWhenNeeded) Go(S::Installing, R::None);
            break;
        case S::Installing:
            if (_timer >= InstallSeconds) {
                // Records the installation, so a later availability check would lead straight to
                // Ready.
                Availability = Support::Supported;
                Go(S::Ready, R::None);
            }
            break;
        case S::Unsupported:
            break;
        case S::Ready:
            if (_running) Go(S::SessionInitializing, R::Initializing);
            break;
        case S::SessionInitializing: {
            const R trouble = Trouble();
            if (trouble != R::None) {
                // Trouble of a new kind only changes the reason; the session cannot start tracking
                // until it has gone.
                if (_reason != trouble) Go(S::SessionInitializing, trouble);
            } else if (_reason != R::Initializing && _reason != R::Relocalizing) {
                // The reason still names trouble that is now over, so a fresh relocalising period
                // starts. After InsufficientLight, for example, the light must stay good for
                // RelocaliseSeconds before tracking resumes.
                Go(S::SessionInitializing, R::Relocalizing);
            } else if (_timer >= (_reason == R::Initializing ? InitialiseSeconds : RelocaliseSeconds)) {
                Go(S::SessionTracking, R::None);
            }
            break;
        }
        case S::SessionTracking:
            if (const R trouble = Trouble(); trouble != R::None) Go(S::SessionInitializing, trouble);
            break;
    }
}

void SimulatedArDevice::Drift(float moved, const Pose& now) {
    if (!(moved > 0)) return;
    // The spread grows with the square root of distance, as in a random walk, so it does not
    // depend on the frame rate: four steps of 0.25 m each add a quarter of the variance that one
    // step of 1 m adds.
    const float root = std::sqrt(moved);
    const glm::vec3 shift(Normal(Errors.DriftM * root), Normal(Errors.DriftVerticalM * root),
                          Normal(Errors.DriftM * root));
    const float yaw = glm::radians(Normal(Errors.DriftYawDeg * root));
    // The tracker's idea of the world turns about where the device is.
    const glm::vec3 pivot = SiteToSessionPoint(now.Position);
    const glm::quat turn = glm::angleAxis(yaw, glm::vec3(0, 1, 0));
    // Maps p to pivot + turn * (p - pivot), so the turn leaves the device's own position in place.
    const Pose about{pivot - turn * pivot, turn};
    // The new error goes on the left because its pivot is already in session space, after the old
    // drift.
    _drift = Pose{shift, glm::quat(1, 0, 0, 0)}.Compose(about.Compose(_drift));
}

void SimulatedArDevice::Advance(double dt) {
    // A negative or NaN step counts as no time at all.
    if (!(dt > 0)) dt = 0;
    _time += dt;
    // Taken before the keys and the scripted walk act, so that the speed checks and the drift see
    // the motion of both.
    const Pose before = _holder.DevicePose();
    if (Keys) _holder.Drive(*Keys, static_cast<float>(dt));
    _holder.Advance(static_cast<float>(dt));
    const Pose now = _holder.DevicePose();

    const float moved = glm::length(now.Position - before.Position);
    // The absolute value is needed because q and -q are the same rotation, and the clamp because
    // rounding can push the dot product past 1, where acos gives NaN.
    const float turned =
        2 * std::acos(std::clamp(std::abs(glm::dot(before.Rotation, now.Rotation)), 0.0f, 1.0f));
    if (dt > 0 && (moved / dt > MaxSpeedMps || turned / dt > MaxTurnRadPerS))
        _motionUntil = _time + MotionHoldSeconds;
    if (_running) Drift(moved, now);

    StepState(dt);

    // The camera also runs while initialising: CameraFrame is what notices that there is something
    // to see again, and without it a session lost for lack of features would stay lost.
    const bool cameraOn =
        _running &&
        (_state == ArSessionState::SessionInitializing || _state == ArSessionState::SessionTracking) &&
        _reason != NotTrackingReason::CameraUnavailable;
    if (!cameraOn || !(CameraFps > 0)) return;
    _frameClock += dt;
    const double period = 1.0 / CameraFps;
    // The small allowance keeps rounding in the summed steps from delaying a picture by a whole
    // step.
    if (_frameClock + 1e-9 < period) return;
    // Whole periods beyond the first are dropped, so a step yields at most one picture: at 30 a
    // second, a 0.1 s step gives one rather than three.
    _frameClock = std::fmod(_frameClock, period);
    CameraFrame(period);
}

// Takes a viewport point with both axes from 0 to 1 and y upwards; (0.5, 0.5) gives the
// straight-ahead direction. With a 60 degree field of view, the middle of the top edge has a slope
// of about 0.577.
Ray SimulatedArDevice::TrueRay(glm::vec2 v) const {
    const Screen& s = _platform.Screen;
    const float aspect = s.Height > 0 ? static_cast<float>(s.Width) / static_cast<float>(s.Height) : 1.0f;
    const float tanHalf = std::tan(glm::radians(VerticalFovDeg) * 0.5f);
    const glm::vec3 local =
        glm::normalize(glm::vec3((v.x * 2 - 1) * tanHalf * aspect, (v.y * 2 - 1) * tanHalf, 1));
    const Pose eye = _holder.DevicePose();
    return {eye.Position, eye.ApplyDirection(local)};
}

void SimulatedArDevice::CameraFrame(double period) {
    ++_frames;
    int64_t ts = BootNs + static_cast<int64_t>(std::llround(_time * 1e9));
    if (ts <= _lastTimestampNs) ts = _lastTimestampNs + 1;
    _lastTimestampNs = ts;
    _frame = ArCameraFrame{ts, _frames, VerticalFovDeg, std::nullopt};

    // What the camera makes out: the ground close enough to find a plane, and anything at all.
    std::vector<glm::vec3> ground;
    int seen = 0;
    for (int i = 0; i < GridSide; ++i) {
        for (int j = 0; j < GridSide; ++j) {
            const glm::vec2 v((i + 0.5f) / GridSide, (j + 0.5f) / GridSide);
            SimulatedSite::Hit h;
            if (!_site->Raycast(TrueRay(v), SeeAnythingM, h)) continue;
            ++seen;
            if (h.Ground && h.Distance <= PlaneRangeM) ground.push_back(SiteToSessionPoint(h.Point));
        }
    }
    _blindFor = seen * 10 < GridSide * GridSide ? _blindFor + period : 0;

    if (_state != ArSessionState::SessionTracking) return;
    const Pose truth = _holder.DevicePose();
    const Pose jitter{{Normal(Errors.PoseJitterM), Normal(Errors.PoseJitterM), Normal(Errors.PoseJitterM)},
                      SmallTurn({Normal(Errors.PoseJitterDeg), Normal(Errors.PoseJitterDeg),
                                 Normal(Errors.PoseJitterDeg)})};
    _reported = _drift.Compose({truth.Position * (1 + ScaleError), truth.Rotation}).Compose(jitter);
    _hasPose = true;

    if (_depthOn) {
        const Screen& s = _platform.Screen;
        const float aspect = s.Height > 0 ? static_cast<float>(s.Width) / static_cast<float>(s.Height) : 1.0f;
        if (auto d = Depth.Capture(_time, ts, *_site, {truth, _reported, ScaleError, VerticalFovDeg, aspect},
                                   _depthRng))
            _depth = std::move(d);
    }

    if (_planeDetection) SeeGround(ground, period);

    std::uniform_real_distribution<float> u(0, 1);
    for (int i = 0; i < PointsPerFrame; ++i) {
        const Ray r = TrueRay({u(_rng), u(_rng)});
        SimulatedSite::Hit h;
        if (!_site->Raycast(r, FeatureRangeM, h)) continue;
        const float along = Normal(std::max(0.003f, Errors.FeatureDepth * h.Distance));
        const glm::vec3 p = SiteToSessionPoint(h.Point + r.Direction * along);
        if (_points.size() < MaxPoints) {
            _points.push_back(p);
        } else {
            _points[_nextPoint] = p;
            _nextPoint = (_nextPoint + 1) % MaxPoints;
        }
    }
}

// Works in two phases: it gathers points until the ground counts as found, then only widens the
// outline.
void SimulatedArDevice::SeeGround(const std::vector<glm::vec3>& points, double period) {
    if (points.size() >= 3) _groundSeen += period;
    const bool found = !_groundHull.empty();
    if (!found) {
        _groundPending.insert(_groundPending.end(), points.begin(), points.end());
        // Both enough viewing time and at least 8 points are required.
        if (_groundSeen < PlaneAfterSeconds || _groundPending.size() < 8) return;
        float y = 0;
        std::vector<glm::vec2> flat;
        for (const glm::vec3& p : _groundPending) {
            y += p.y;
            flat.emplace_back(p.x, p.z);
        }
        // The height is fixed here, with one draw of error; later points widen the plane but do
        // not correct its height.
        _groundHeight = y / static_cast<float>(_groundPending.size()) + Normal(Errors.PlaneHeightM);
        _groundPending.clear();
        _groundHull = ConvexHull(std::move(flat));
        if (_groundHull.size() < 3) {
            // The points lay on one line. The viewing time is kept, so the next try needs only
            // fresh points.
            _groundHull.clear();
            return;
        }
        ArPlaneData plane;
        plane.Id = NextId();
        _planes.push_back(plane);
        RebuildGroundOutline();
        return;
    }
    bool grew = false;
    std::vector<glm::vec2> merged = _groundHull;
    for (const glm::vec3& p : points) {
        const glm::vec2 q(p.x, p.z);
        // Points inside the current hull cannot change it, so an unchanged outline costs no
        // rebuild and no new revision.
        if (!InsideConvex(_groundHull, q)) {
            merged.push_back(q);
            grew = true;
        }
    }
    if (!grew) return;
    _groundHull = ConvexHull(std::move(merged));
    RebuildGroundOutline();
}

// Needs the plane to be in the list already. The centre is the middle of the bounding box and the
// boundary is stored relative to it: a hull from x = -1 to 3 gives centre 1, width 4 and edges at
// -2 and 2. The centre therefore moves as the plane grows.
void SimulatedArDevice::RebuildGroundOutline() {
    ArPlaneData& plane = _planes.front();
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (glm::vec2 p : _groundHull) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const glm::vec2 c = (lo + hi) * 0.5f;
    plane.Center = {{c.x, _groundHeight, c.y}, glm::quat(1, 0, 0, 0)};
    plane.Size = hi - lo;
    plane.Boundary.clear();
    for (glm::vec2 p : _groundHull)
        plane.Boundary.push_back(p - c);
    plane.Tracking = TrackingState::Tracking;
    ++plane.Revision;
}

// Tracking can begin before the first picture has produced a pose, so both are checked.
int SimulatedArDevice::CameraTrackingState() const {
    return _state == ArSessionState::SessionTracking && _hasPose ? TrackingPositionAndRotation : TrackingNone;
}

bool SimulatedArDevice::TryGetCameraView(ArCameraView& out) const {
    if (!_frame || !_running) return false;
    // Uses the true pose, not the reported one, as a real lens would; the gap between the two is
    // the tracking error.
    out = {&_site->Scene(), _holder.DevicePose(), VerticalFovDeg};
    return true;
}

void SimulatedArDevice::Raycast(const Ray& ray, TrackableType mask, std::vector<ArRaycastHit>& out) {
    out.clear();
    if (_state != ArSessionState::SessionTracking) return;
    // With a unit direction, t is a distance in metres for both kinds of hit.
    const glm::vec3 d = glm::normalize(ray.Direction);
    if (Has(mask, TrackableType::Planes)) {
        for (const ArPlaneData& plane : _planes) {
            if (std::abs(d.y) < 1e-6f) continue;
            const float t = (plane.Center.Position.y - ray.Origin.y) / d.y;
            if (!(t > 0)) continue;
            const glm::vec3 p = ray.Origin + d * t;
            const glm::vec2 local(p.x - plane.Center.Position.x, p.z - plane.Center.Position.z);
            const bool inBounds =
                std::abs(local.x) <= plane.Size.x * 0.5f && std::abs(local.y) <= plane.Size.y * 0.5f;
            const bool inPolygon = inBounds && InsideConvex(plane.Boundary, local);
            TrackableType type = TrackableType::None;
            // Reports the tightest kind that fits and was asked for: a hit inside the polygon
            // comes back as PlaneWithinBounds if the mask holds only that.
            if (inPolygon && Has(mask, TrackableType::PlaneWithinPolygon)) {
                type = TrackableType::PlaneWithinPolygon;
            } else if (inBounds && Has(mask, TrackableType::PlaneWithinBounds)) {
                type = TrackableType::PlaneWithinBounds;
            } else if (Has(mask, TrackableType::PlaneWithinInfinity)) {
                type = TrackableType::PlaneWithinInfinity;
            } else {
                continue;
            }
            out.push_back({plane.Id, {p, plane.Center.Rotation}, t, type});
        }
    }
    if (Has(mask, TrackableType::FeaturePoint)) {
        for (const glm::vec3& q : _points) {
            const glm::vec3 v = q - ray.Origin;
            const float t = glm::dot(v, d);
            if (!(t > 0)) continue;
            // A point counts when it lies close to the ray, as the tracker's own hit test allows.
            if (glm::length(v - d * t) <= std::max(0.005f, 0.003f * t))
                out.push_back({_cloudId, {q, glm::quat(1, 0, 0, 0)}, t, TrackableType::FeaturePoint});
        }
    }
    // Stable, so at equal distance a plane hit stays ahead of a feature point.
    std::stable_sort(out.begin(), out.end(),
                     [](const ArRaycastHit& a, const ArRaycastHit& b) { return a.Distance < b.Distance; });
}

std::optional<TrackableId> SimulatedArDevice::AddAnchor(const Pose& sessionPose) {
    if (_state != ArSessionState::SessionTracking) return std::nullopt;
    const TrackableId id = NextId();
    _anchors[id.Value] = sessionPose;
    return id;
}

bool SimulatedArDevice::RemoveAnchor(TrackableId id) {
    return _anchors.erase(id.Value) > 0;
}

// An unknown id leaves both outputs untouched. When tracking is lost the stored pose is still
// given, marked Limited.
bool SimulatedArDevice::TryGetAnchor(TrackableId id, Pose& out, TrackingState& tracking) const {
    const auto it = _anchors.find(id.Value);
    if (it == _anchors.end()) return false;
    out = it->second;
    tracking = _state == ArSessionState::SessionTracking ? TrackingState::Tracking : TrackingState::Limited;
    return true;
}

}  // namespace tommerly::engine
