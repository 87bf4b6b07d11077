// The page's WebXR test runtime: iwer (tests/web/node_modules/iwer, injected before this file) stands in for
// a phone's browser with AR, and its environment is the program's simulated site. Hit tests are answered by
// the site's own ray cast (Module.tommerlySite, offered by a scripted run with --ar webxr), the ground is a
// detected plane, and the runtime's device takes the simulated person's camera pose each frame, so the
// script's walk/face/look/aim move the phone the browser tracks. Injected by run_page.mjs --xr iwer.
"use strict";

(function () {
  const {XRDevice, NativePlane, XRRigidTransform} = IWER;
  // A phone: one view, the screen's touches, AR with hit test, anchors, planes, depth and the DOM overlay.
  const phone = {
    name: "Telefon (test)",
    controllerConfig: undefined,
    supportedSessionModes: ["inline", "immersive-ar"],
    supportedFeatures: ["viewer", "local", "local-floor", "hit-test", "anchors", "plane-detection",
                        "depth-sensing", "dom-overlay"],
    supportedFrameRates: [60],
    isSystemKeyboardSupported: false,
    internalNominalFrameRate: 60,
    environmentBlendModes: {"immersive-ar": "alpha-blend"},
    interactionMode: "screen-space",
    userAgent: navigator.userAgent,
  };
  // One camera: its view is the viewer, no eye offset.
  const fovy = (60 * Math.PI) / 180;
  const device = new XRDevice(phone, {stereoEnabled: false, ipd: 0, fovy});
  device.installRuntime({forceInstall: true});
  window.tommerlyTestXr = device;

  const canvas = document.createElement("canvas");
  canvas.width = 4;
  canvas.height = 4;
  // The ground, once the phone has been looked round with: the site's y = 0 in a square round the house.
  const ground = new NativePlane(new XRRigidTransform({x: 0, y: 0, z: 0}, {x: 0, y: 0, z: 0, w: 1}),
    [[-40, -40], [40, -40], [40, 40], [-40, 40]].map(([x, z]) => new DOMPointReadOnly(x, 0, z)), "floor");
  const planes = new Set();
  const meshes = new Set();
  let hitTests = 0;
  let depthFrames = 0;

  function site() {
    return window.Module && Module.tommerlySite;
  }

  const environment = {
    version: "tommerly-site",
    planesVisible: false,
    boundingBoxesVisible: false,
    meshesVisible: false,
    get environmentCanvas() { return canvas; },
    get trackedPlanes() { return planes; },
    get trackedMeshes() { return meshes; },
    loadEnvironment() {},
    loadDefaultEnvironment() {},
    deleteAll() { planes.clear(); },
    render() {
      const s = site();
      if (!s) return;
      const v = s.viewer();
      device.position.set(v[0], v[1], v[2]);
      device.quaternion.set(v[3], v[4], v[5], v[6]);
      if (!planes.size) planes.add(ground);
    },
    // The ray is the matrix's −z from its origin; a hit's pose has its y along the surface's normal.
    computeHitTestResults(m) {
      const s = site();
      if (!s) return [];
      const origin = [m[12], m[13], m[14]];
      const dir = [-m[8], -m[9], -m[10]];
      const hit = s.raycast(origin, dir);
      if (!hit) return [];
      if (++hitTests === 1) console.log("[xr-test] the site answered the first hit test");
      const n = hit.slice(3, 6);
      // Any x axis across the normal, z to make a right-handed frame.
      let x = Math.abs(n[1]) < 0.9 ? [n[2], 0, -n[0]] : [1, 0, 0];
      const xl = Math.hypot(x[0], x[1], x[2]);
      x = x.map((c) => c / xl);
      const z = [x[1] * n[2] - x[2] * n[1], x[2] * n[0] - x[0] * n[2], x[0] * n[1] - x[1] * n[0]];
      return [new Float32Array([x[0], x[1], x[2], 0, n[0], n[1], n[2], 0, z[0], z[1], z[2], 0,
                                hit[0], hit[1], hit[2], 1])];
    },
    // The site as a depth camera sees it from the phone, while the app asks for depth (the scan), on a
    // coarse grid the runtime scales to the view.
    computeDepthBuffer(viewMatrix, projectionMatrix, width, height) {
      const s = site();
      if (!s || !window.TommerlyXr || !window.TommerlyXr.depthWanted) return null;
      const aspect = width / height;
      const w = 48, h = Math.max(1, Math.round(48 / aspect));
      const v = s.viewer();
      const grid = s.depth(v, Math.tan(fovy / 2), aspect, w, h);
      if (++depthFrames === 1) console.log("[xr-test] the site gave the first depth picture (" + w + " × " + h + ")");
      return {data: grid.buffer, width: w, height: h, rawValueToMeters: 1};
    },
  };
  device.installSEM(function () { return environment; });
  console.log("[xr-test] iwer " + device.version + " installed with the simulated site as its world");
})();
