#include <emscripten.h>

#include "engine/ar/simulated_ar_device.h"
#include "engine/ar/webxr_ar_device.h"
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
using tommerly::engine::WebXrArDevice;

extern "C" EMSCRIPTEN_KEEPALIVE int tommerly_site_raycast(float* io) {
    if (!Offered) return 0;
    // WebXR's axes mirror the site's z.
    const glm::vec3 origin(io[0], io[1], -io[2]), dir(io[3], io[4], -io[5]);
    tommerly::engine::SimulatedSite::Hit hit;
    if (!Offered->Device().Site().Raycast({origin, glm::normalize(dir)}, 200, hit)) return 0;
    io[0] = hit.Point.x;
    io[1] = hit.Point.y;
    io[2] = -hit.Point.z;
    io[3] = hit.Normal.x;
    io[4] = hit.Normal.y;
    io[5] = -hit.Normal.z;
    return 1;
}

extern "C" EMSCRIPTEN_KEEPALIVE void tommerly_site_viewer(float* out) {
    if (!Offered) return;
    WebXrArDevice::ToXr(Offered->Device().TrueCameraPose(), out);
}
