#include <emscripten.h>

#include "engine/ar/simulated_ar_device.h"
#include "engine/ar/webxr_axes.h"
#include "engine/ar/webxr_site_bridge.h"

namespace tommerly::engine {

namespace {

WebXrSiteBridge* Offered = nullptr;

// clang-format off
EM_JS(void, OfferSite, (int on), {
    if (!on) {
        delete Module.tommerlySite;
        return;
    }
    const io = _malloc(8 * 4);
    Module.tommerlySite = {
        // The nearest surface along a ray (WebXR's global axes): [x, y, z, nx, ny, nz] or null.
        raycast(o, d) {
            HEAPF32.set([o[0], o[1], o[2], d[0], d[1], d[2]], io >> 2);
            if (!_tommerly_site_raycast(io)) return null;
            return Array.from(HEAPF32.subarray(io >> 2, (io >> 2) + 6));
        },
        // The simulated person's camera: [x, y, z, qx, qy, qz, qw].
        viewer() {
            _tommerly_site_viewer(io);
            return Array.from(HEAPF32.subarray(io >> 2, (io >> 2) + 7));
        },
        // What a depth camera at `eye` (as viewer() gives it) sees: w × h distances from the view's plane,
        // row by row from the top, 0 where nothing is in range.
        depth(eye, tanHalfY, aspect, w, h) {
            const out = _malloc(w * h * 4);
            HEAPF32.set(eye, io >> 2);
            _tommerly_site_depth(io, out, w, h, tanHalfY, aspect);
            const grid = new Float32Array(HEAPF32.subarray(out >> 2, (out >> 2) + w * h));
            _free(out);
            return grid;
        },
    };
});
// clang-format on

}  // namespace

WebXrSiteBridge::WebXrSiteBridge(SimulatedArDevice& device) : _device(device) {
    Offered = this;
    OfferSite(1);
}

WebXrSiteBridge::~WebXrSiteBridge() {
    if (Offered == this) {
        Offered = nullptr;
        OfferSite(0);
    }
}

void WebXrSiteBridge::Advance(float dt) {
    _device.Holder().Advance(dt);
}

}  // namespace tommerly::engine

using tommerly::engine::Offered;
using tommerly::engine::Pose;
using tommerly::engine::WebXrAxes;

extern "C" EMSCRIPTEN_KEEPALIVE int tommerly_site_raycast(float* io) {
    if (!Offered) return 0;
    const glm::vec3 origin = WebXrAxes::PointFromXr({io[0], io[1], io[2]}),
                    dir = WebXrAxes::PointFromXr({io[3], io[4], io[5]});
    tommerly::engine::SimulatedSite::Hit hit;
    if (!Offered->Device().Site().Raycast({origin, glm::normalize(dir)}, 200, hit)) return 0;
    // The mirror is its own inverse.
    const glm::vec3 at = WebXrAxes::PointFromXr(hit.Point), normal = WebXrAxes::PointFromXr(hit.Normal);
    io[0] = at.x;
    io[1] = at.y;
    io[2] = at.z;
    io[3] = normal.x;
    io[4] = normal.y;
    io[5] = normal.z;
    return 1;
}

extern "C" EMSCRIPTEN_KEEPALIVE void tommerly_site_viewer(float* out) {
    if (!Offered) return;
    WebXrAxes::PoseToXr(Offered->Device().TrueCameraPose(), out);
}

extern "C" EMSCRIPTEN_KEEPALIVE void tommerly_site_depth(const float* eye, float* out, int w, int h,
                                                         float tanHalfY, float aspect) {
    if (!Offered) return;
    const Pose camera = WebXrAxes::PoseFromXr(eye);
    const tommerly::engine::SimulatedSite& site = Offered->Device().Site();
    constexpr float RangeM = 8;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const float x = ((col + 0.5f) / float(w) * 2 - 1) * tanHalfY * aspect;
            const float y = (1 - (row + 0.5f) / float(h) * 2) * tanHalfY;
            const glm::vec3 local(x, y, 1);  // the engine's camera looks along +z
            const float length = glm::length(local);
            tommerly::engine::SimulatedSite::Hit hit;
            const bool seen =
                site.Raycast({camera.Position, camera.ApplyDirection(local / length)}, RangeM, hit);
            out[row * w + col] = seen ? hit.Distance / length : 0;
        }
}
