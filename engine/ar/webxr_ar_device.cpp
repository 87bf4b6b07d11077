#include "engine/ar/webxr_ar_device.h"

#include "engine/ar/webxr_axes.h"

#include <emscripten.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/platform/platform.h"

namespace tommerly::engine {

namespace {

// What web/webxr.js packs each XR frame, by number.
enum Packed : int { Viewer = 0, View = 1, Hits = 2, PlaneList = 3, AnchorList = 4, Depth = 5 };

// Planes and anchors are numbered apart.
constexpr uint64_t PlaneIdBase = uint64_t(1) << 40;

// clang-format off
// Hands the module the program's GL tables (emscripten's names live only in the program's glue).
EM_JS(void, XrConnect, (), {
    const xr = window.TommerlyXr;
    if (!xr) return;
    xr.GL = GL;
    xr.gl = GL.currentContext ? GL.currentContext.GLctx : null;
});

// −1 still asking, 0 no AR, 1 AR offered.
EM_JS(int, XrSupported, (), { return window.TommerlyXr ? window.TommerlyXr.supported : 0; });

// Bits: 1 a session runs, 2 one is being asked for; then sessions started × 4 and ended × 4096.
EM_JS(int, XrStatus, (), {
    const xr = window.TommerlyXr;
    if (!xr) return 0;
    return (xr.session ? 1 : 0) | (xr.starting ? 2 : 0) | (Math.min(xr.started, 1023) << 2) |
           (Math.min(xr.ended, 1023) << 12);
});

EM_JS(int, XrFeature, (const char* name), {
    const xr = window.TommerlyXr;
    return xr && xr.features.includes(UTF8ToString(name)) ? 1 : 0;
});

EM_JS(void, XrStart, (), { if (window.TommerlyXr) window.TommerlyXr.start(); });
EM_JS(void, XrEnd, (const char* because), {
    if (window.TommerlyXr) window.TommerlyXr.end(UTF8ToString(because));
});
EM_JS(void, XrWantDepth, (int on), { if (window.TommerlyXr) window.TommerlyXr.depthWanted = !!on; });

EM_JS(int, XrTake, (int what, float* out, int cap), {
    const xr = window.TommerlyXr;
    const a = xr && xr.packed[what];
    if (!a) return 0;
    if (a.length && a.length <= cap) HEAPF32.set(a, out >> 2);
    return a.length;
});

EM_JS(int, XrAddAnchor, (int id, float px, float py, float pz, float qx, float qy, float qz, float qw), {
    return window.TommerlyXr ? window.TommerlyXr.addAnchor(id, px, py, pz, qx, qy, qz, qw) : 0;
});
EM_JS(void, XrRemoveAnchor, (int id), { if (window.TommerlyXr) window.TommerlyXr.removeAnchor(id); });
// clang-format on

std::vector<float>& Take(int what, std::vector<float>& into) {
    into.resize(64);
    int n = XrTake(what, into.data(), int(into.size()));
    if (n > int(into.size())) {
        into.resize(size_t(n));
        n = XrTake(what, into.data(), n);
    }
    into.resize(size_t(std::max(n, 0)));
    return into;
}

}  // namespace

WebXrArDevice::WebXrArDevice(Platform& platform) : _platform(platform) {
    XrConnect();
}

WebXrArDevice::~WebXrArDevice() {
    if (_running) XrEnd("the program closed");
}

void WebXrArDevice::Go(ArSessionState s, NotTrackingReason r) {
    if (s != _state || r != _reason) _platform.Log.Info(fmt::format("[ar] {} ({})", ToText(s), ToText(r)));
    _state = s;
    _reason = r;
}

void WebXrArDevice::StartSession() {
    _on = true;
    Advance(0);
}

void WebXrArDevice::StopSession() {
    _on = false;
    if (_running) XrEnd("the app paused AR");
    Go(ArSessionState::None, NotTrackingReason::None);
}

void WebXrArDevice::ResetSession() {
    for (auto& [id, a] : _anchors)
        XrRemoveAnchor(int(id));
    _anchors.clear();
    _planes.clear();
    _hits.clear();
    _depth.reset();
}

void WebXrArDevice::RequestFromGesture() {
    if (_running || (XrStatus() & 2)) return;
    // While the browser is still asked whether it has AR, the tap is kept for as long as a browser counts
    // a gesture as fresh.
    _askedAt = _clock;
    if (_on && XrSupported() == 1) {
        _askedAt.reset();
        XrStart();
    }
}

void WebXrArDevice::SetDepthSensing(bool on) {
    XrWantDepth(on && _depthGranted ? 1 : 0);
    if (!on) _depth.reset();
}

int WebXrArDevice::CameraTrackingState() const {
    if (!_running) return TrackingNone;
    if (_state == ArSessionState::SessionTracking) return TrackingPositionAndRotation;
    return _tracked ? TrackingRotation : TrackingNone;
}

void WebXrArDevice::SessionGone() {
    _running = false;
    _tracked = false;
    _depthGranted = false;
    _hits.clear();
    _planes.clear();
    _depth.reset();
    // What the session had made is gone with it.
    for (auto& [id, a] : _anchors)
        a.Tracking = TrackingState::None;
}

void WebXrArDevice::Advance(double dt) {
    _clock += dt;
    const int status = XrStatus();
    const bool running = (status & 1) != 0, asking = (status & 2) != 0;
    const int started = (status >> 2) & 1023, ended = (status >> 12) & 1023;
    if (ended != _endedSeen) {
        _endedSeen = ended;
        if (_running) {
            _platform.Log.Info("[ar] the browser's AR session ended: tracking lost");
            SessionGone();
        }
    }
    if (running && started != _startedSeen) {
        _startedSeen = started;
        _running = true;
        _trackedThisSession = false;
        _depthGranted = XrFeature("depth-sensing") != 0;
        _platform.Log.Info(fmt::format("[ar] the browser's AR session runs (planes {}, anchors {}, depth {})",
                                       XrFeature("plane-detection") ? "yes" : "no",
                                       XrFeature("anchors") ? "yes" : "no", _depthGranted ? "yes" : "no"));
    }
    if (!running && _running) SessionGone();

    if (!_on) return Go(ArSessionState::None, NotTrackingReason::None);
    const int supported = XrSupported();
    if (supported < 0) return Go(ArSessionState::CheckingAvailability, NotTrackingReason::Initializing);
    if (supported == 0) return Go(ArSessionState::Unsupported, NotTrackingReason::Unsupported);
    if (!_running && _askedAt && !asking) {
        if (_clock - *_askedAt <= GestureFreshSeconds) XrStart();
        _askedAt.reset();
        return Go(ArSessionState::SessionInitializing, NotTrackingReason::Initializing);
    }
    if (!_running) {
        // Available, waiting for the person's tap to start.
        if (asking) return Go(ArSessionState::SessionInitializing, NotTrackingReason::Initializing);
        return Go(ArSessionState::Ready, NotTrackingReason::None);
    }
    // The back key closes the camera: the page is back as it was before AR.
    if (_platform.Input.GetKeyDown(Key::Escape)) {
        // The state follows once the browser has ended it (the next frame).
        XrEnd("the back key");
        return;
    }

    ReadFrame();
}

void WebXrArDevice::ReadFrame() {
    std::vector<float>& v = Take(Viewer, _scratch);
    if (v.size() < 10) return Go(ArSessionState::SessionInitializing, NotTrackingReason::Initializing);
    const bool tracked = v[0] > 0, emulated = v[1] > 0, visible = v[9] > 0;
    if (tracked) {
        _pose = WebXrAxes::PoseFromXr(&v[2]);
        _tracked = true;
    }
    if (!visible) {
        Go(ArSessionState::SessionInitializing, NotTrackingReason::CameraUnavailable);
    } else if (!tracked) {
        Go(ArSessionState::SessionInitializing,
           _trackedThisSession ? NotTrackingReason::Relocalizing : NotTrackingReason::Initializing);
    } else if (emulated) {
        // Only the phone's turn is known: it sees too little to hold its place.
        Go(ArSessionState::SessionInitializing, NotTrackingReason::InsufficientFeatures);
    } else {
        _trackedThisSession = true;
        Go(ArSessionState::SessionTracking, NotTrackingReason::None);
    }
    if (!tracked) return;

    std::vector<float> view = Take(View, _scratch);
    ArCameraFrame frame;
    frame.Number = ++_frames;
    const int64_t ts = int64_t(emscripten_get_now() * 1e6);
    frame.TimestampNs = std::max(ts, _lastTimestampNs + 1);
    _lastTimestampNs = frame.TimestampNs;
    if (view.size() >= 16 && view[5] != 0) {
        frame.Projection = WebXrAxes::ProjectionFromXr(view.data());
        frame.VerticalFovDeg = glm::degrees(2 * std::atan(1 / view[5]));
    }
    _frame = frame;

    std::vector<float>& hits = Take(Hits, _scratch);
    _hits.clear();
    for (size_t i = 0; i + 7 <= hits.size(); i += 7)
        _hits.push_back(WebXrAxes::PoseFromXr(&hits[i]));
    _hitsFrom = _pose;
    ReadPlanes(Take(PlaneList, _scratch));
    ReadAnchors(Take(AnchorList, _scratch));
    ReadDepth(Take(Depth, _scratch));
}

void WebXrArDevice::ReadPlanes(const std::vector<float>& p) {
    std::vector<ArPlaneData> planes;
    if (_planeDetection) {
        for (size_t i = 0; i + 10 <= p.size();) {
            ArPlaneData d;
            d.Id = {PlaneIdBase + uint64_t(p[i])};
            d.Center = WebXrAxes::PoseFromXr(&p[i + 1]);
            d.Alignment = p[i + 8] > 0 ? PlaneAlignment::Vertical : PlaneAlignment::HorizontalUp;
            const size_t n = size_t(p[i + 9]);
            i += 10;
            glm::vec2 lo(0), hi(0);
            for (size_t k = 0; k < n && i + 1 < p.size(); ++k, i += 2) {
                // The plane's own axes mirror like any other: its x–z outline has z mirrored, which also
                // turns WebXR's order round to the engine's counter-clockwise.
                const glm::vec2 pt(p[i], -p[i + 1]);
                d.Boundary.push_back(pt);
                lo = k == 0 ? pt : glm::min(lo, pt);
                hi = k == 0 ? pt : glm::max(hi, pt);
            }
            d.Size = hi - lo;
            const auto was =
                std::find_if(_planes.begin(), _planes.end(), [&](auto& q) { return q.Id == d.Id; });
            d.Revision = was == _planes.end() ? 1 : was->Revision;
            if (was != _planes.end() &&
                (was->Boundary != d.Boundary || was->Center.Position != d.Center.Position))
                ++d.Revision;
            planes.push_back(std::move(d));
        }
    }
    _planes = std::move(planes);
}

void WebXrArDevice::ReadAnchors(const std::vector<float>& p) {
    for (size_t i = 0; i + 9 <= p.size(); i += 9) {
        const auto it = _anchors.find(uint64_t(p[i]));
        if (it == _anchors.end() || !it->second.Browser) continue;
        const int state = int(p[i + 1]);
        if (state == 1) {
            it->second.At = WebXrAxes::PoseFromXr(&p[i + 2]);
            it->second.Tracking = TrackingState::Tracking;
        } else {
            it->second.Tracking = TrackingState::None;
        }
    }
}

void WebXrArDevice::ReadDepth(const std::vector<float>& p) {
    if (p.size() < 25) {
        _depth.reset();
        return;
    }
    const int w = int(p[0]), h = int(p[1]);
    if (w <= 0 || h <= 0 || p.size() < size_t(25 + w * h)) return;
    ArDepthFrame d;
    d.TimestampNs = _lastTimestampNs;
    d.Eye = WebXrAxes::PoseFromXr(&p[2]);
    d.Width = w;
    d.Height = h;
    const float p00 = p[9], p11 = p[9 + 5];
    d.VerticalFovDeg = p11 != 0 ? glm::degrees(2 * std::atan(1 / p11)) : 60;
    d.Aspect = p00 != 0 ? p11 / p00 : 1;
    d.DistanceM.resize(size_t(w * h));
    d.Confidence.resize(size_t(w * h));
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const size_t k = size_t(row * w + col);
            const float viewDepth = p[25 + k];
            // WebXR measures from the view's plane; the frame keeps distances along each pixel's ray.
            const glm::vec3 ray = d.RayLocal(float(col), float(row));
            d.DistanceM[k] = viewDepth > 0 ? viewDepth / ray.z : 0;
            d.Confidence[k] = viewDepth > 0 ? 1.0f : 0.0f;
        }
    _depth = std::move(d);
}

void WebXrArDevice::Raycast(const Ray& ray, TrackableType mask, std::vector<ArRaycastHit>& out) {
    out.clear();
    if (_state != ArSessionState::SessionTracking) return;
    const glm::vec3 dir = glm::normalize(ray.Direction);
    // The browser answers one ray, the middle of the screen from where the phone is; a ray along it (the
    // app's aim) takes the browser's hits.
    const glm::vec3 ahead = _hitsFrom.Forward();
    const glm::vec3 off = ray.Origin - _hitsFrom.Position;
    const bool alongAim = glm::dot(dir, ahead) > std::cos(glm::radians(0.5f)) &&
                          glm::length(off - ahead * glm::dot(off, ahead)) < 0.02f;
    if (alongAim && (Has(mask, TrackableType::Planes) || Has(mask, TrackableType::FeaturePoint))) {
        for (const Pose& hit : _hits) {
            const float along = glm::dot(hit.Position - ray.Origin, dir);
            if (along < 0) continue;
            // The browser does not say what it met: a found plane at that height is the hit's trackable.
            ArRaycastHit h;
            h.HitPose = hit;
            h.Distance = along;
            h.HitType = TrackableType::PlaneWithinPolygon;
            for (const ArPlaneData& p : _planes)
                if (std::abs(glm::dot(hit.Position - p.Center.Position, p.Center.Up())) < 0.02f) {
                    h.Trackable = p.Id;
                    break;
                }
            out.push_back(h);
        }
        return;
    }
    // Any other ray: the planes the browser found, within their outlines.
    if (!Has(mask, TrackableType::Planes)) return;
    for (const ArPlaneData& p : _planes) {
        const glm::vec3 n = p.Center.Up();
        const float facing = glm::dot(dir, n);
        if (std::abs(facing) < 1e-6f) continue;
        const float t = glm::dot(p.Center.Position - ray.Origin, n) / facing;
        if (t < 0) continue;
        const glm::vec3 at = ray.Origin + dir * t;
        const glm::vec3 local = glm::inverse(p.Center.Rotation) * (at - p.Center.Position);
        bool inside = Has(mask, TrackableType::PlaneWithinInfinity);
        if (!inside && p.Boundary.size() >= 3) {
            bool odd = false;
            for (size_t i = 0, j = p.Boundary.size() - 1; i < p.Boundary.size(); j = i++) {
                const glm::vec2 a = p.Boundary[i], b = p.Boundary[j];
                if ((a.y > local.z) != (b.y > local.z) &&
                    local.x < (b.x - a.x) * (local.z - a.y) / (b.y - a.y) + a.x)
                    odd = !odd;
            }
            inside = odd;
        }
        if (!inside) continue;
        out.push_back({p.Id, {at, p.Center.Rotation}, t, TrackableType::PlaneWithinPolygon});
    }
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.Distance < b.Distance; });
}

std::optional<TrackableId> WebXrArDevice::AddAnchor(const Pose& sessionPose) {
    if (_state != ArSessionState::SessionTracking) return std::nullopt;
    float v[7];
    WebXrAxes::PoseToXr(sessionPose, v);
    const uint64_t id = ++_lastId;
    if (!XrFeature("anchors")) {
        // A browser without anchors: the point stays where it was set in the session's space.
        _anchors[id] = {sessionPose, TrackingState::Tracking, false};
        return TrackableId{id};
    }
    if (!XrAddAnchor(int(id), v[0], v[1], v[2], v[3], v[4], v[5], v[6])) return std::nullopt;
    // Not tracking until the browser has made it.
    _anchors[id] = {sessionPose, TrackingState::None, true};
    return TrackableId{id};
}

bool WebXrArDevice::RemoveAnchor(TrackableId id) {
    const auto it = _anchors.find(id.Value);
    if (it == _anchors.end()) return false;
    if (it->second.Browser) XrRemoveAnchor(int(id.Value));
    _anchors.erase(it);
    return true;
}

bool WebXrArDevice::TryGetAnchor(TrackableId id, Pose& out, TrackingState& tracking) const {
    const auto it = _anchors.find(id.Value);
    if (it == _anchors.end()) return false;
    out = it->second.At;
    tracking = it->second.Tracking;
    return true;
}

}  // namespace tommerly::engine
