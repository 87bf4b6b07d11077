// The browser's AR for the program (engine/ar/webxr_ar_device.cpp): asks whether `immersive-ar` is there,
// starts the session from a user's tap, moves the program's frames onto the session's animation frames while
// it runs (and back after), and packs what each XR frame tells — the viewer's pose, the view's projection,
// the screen centre's hit test, planes, anchors, depth — into number arrays the program copies out. Poses
// stay in WebXR's own right-handed axes here; the program turns them into its own.
"use strict";

(function () {
  // What each packed array holds (the program asks for them by these numbers).
  const Pack = {Viewer: 0, View: 1, Hits: 2, Planes: 3, Anchors: 4, Depth: 5};
  // The program hands over its GL tables (`GL`, `gl`: engine/ar/webxr_ar_device.cpp). Its canvas's
  // framebuffer is handle 0 for emscripten's GL, so while a session runs handle 0 stands for the XR layer's
  // framebuffer (null where the runtime draws on the canvas itself).
  const xr = {
    GL: null,
    gl: null,
    supported: -1,  // −1 still asking, 0 no, 1 yes
    why: "",        // when not: what the browser said
    session: null,
    starting: false,
    started: 0,     // sessions begun, and ended, since the page opened
    ended: 0,
    endedBecause: "",
    features: [],
    refSpace: null,
    refSpaceType: "",
    viewerSpace: null,
    hitSource: null,
    layer: null,
    frame: null,
    depthWanted: false,
    packed: [new Float32Array(0), new Float32Array(0), new Float32Array(0), new Float32Array(0),
             new Float32Array(0), new Float32Array(0)],
    frameCount: 0,
    anchors: new Map(),  // the program's id → {anchor: XRAnchor | null, pending: bool, failed: bool}
    planeIds: new Map(), // XRPlane → a small number of its own
    nextPlane: 1,
    light: null,
  };

  function say(text) {
    if (window.Module && Module.print) Module.print(text);
    else console.log(text);
  }

  xr.probe = function () {
    if (!window.isSecureContext) {
      xr.supported = 0;
      xr.why = "the page is not served over https";
    } else if (!navigator.xr) {
      xr.supported = 0;
      xr.why = "the browser has no WebXR";
    } else {
      navigator.xr.isSessionSupported("immersive-ar").then((yes) => {
        xr.supported = yes ? 1 : 0;
        if (!yes) xr.why = "the browser offers no immersive-ar";
        say("[webxr] immersive-ar " + (yes ? "is offered" : "is not offered"));
      }, (e) => {
        xr.supported = 0;
        xr.why = "immersive-ar could not be asked for: " + e.message;
      });
      return;
    }
    say("[webxr] no AR: " + xr.why);
  };

  // The DOM overlay: a transparent layer over the whole screen that takes the touches while the session
  // runs, so that the program's own screen (drawn into the XR layer) still answers them.
  function overlay() {
    let o = document.getElementById("xr-overlay");
    if (!o) {
      o = document.createElement("div");
      o.id = "xr-overlay";
      document.body.appendChild(o);
    }
    return o;
  }

  // Asked for from a tap: a browser grants an immersive session only while a user's gesture is fresh.
  xr.start = function () {
    if (xr.session || xr.starting || xr.supported !== 1) return;
    xr.starting = true;
    const gl = xr.gl;
    const fresh = navigator.userActivation ? navigator.userActivation.isActive : true;
    say("[webxr] asking for an AR session" + (fresh ? "" : " (no fresh tap: the browser may refuse)"));
    const options = {
      requiredFeatures: ["hit-test"],
      optionalFeatures: ["local-floor", "anchors", "dom-overlay", "plane-detection", "depth-sensing",
                         "light-estimation"],
      domOverlay: {root: overlay()},
      depthSensing: {usagePreference: ["cpu-optimized"], dataFormatPreference: ["float32", "luminance-alpha"]},
    };
    navigator.xr.requestSession("immersive-ar", options).then(async (session) => {
      try {
        await gl.makeXRCompatible();
        xr.layer = new XRWebGLLayer(session, gl, {alpha: true, antialias: true});
        session.updateRenderState({baseLayer: xr.layer});
        // Gravity-aligned with the ground where the browser knows it; else where the phone started.
        try {
          xr.refSpace = await session.requestReferenceSpace("local-floor");
          xr.refSpaceType = "local-floor";
        } catch (e) {
          xr.refSpace = await session.requestReferenceSpace("local");
          xr.refSpaceType = "local";
        }
        xr.viewerSpace = await session.requestReferenceSpace("viewer");
        // The app's only AR ray: the middle of the screen, straight ahead of the viewer.
        xr.hitSource = await session.requestHitTestSource({space: xr.viewerSpace});
        xr.features = session.enabledFeatures ? Array.from(session.enabledFeatures) : [];
        if (xr.features.includes("light-estimation") && session.requestLightProbe)
          session.requestLightProbe().then((p) => (xr.light = p), () => {});
      } catch (e) {
        say("[webxr] the session could not be set up: " + e.message);
        xr.starting = false;
        session.end().catch(() => {});
        return;
      }
      xr.session = session;
      xr.starting = false;
      xr.started++;
      xr.anchors.clear();
      xr.planeIds.clear();
      document.body.classList.add("in-ar");
      session.addEventListener("end", () => {
        xr.session = null;
        xr.hitSource = null;
        xr.frame = null;
        xr.light = null;
        xr.ended++;
        document.body.classList.remove("in-ar");
        if (xr.GL) delete xr.GL.framebuffers[0];
        for (const k in Pack) xr.packed[Pack[k]] = new Float32Array(0);
        say("[webxr] the AR session ended" + (xr.endedBecause ? ": " + xr.endedBecause : ""));
        xr.endedBecause = "";
        // Back on the page's own animation frames.
        if (Module.resumeMainLoop) Module.resumeMainLoop();
      });
      say("[webxr] AR session running in " + xr.refSpaceType + " space with " + xr.features.join(", "));
      // The program's frames come from the session from now on.
      if (Module.pauseMainLoop) Module.pauseMainLoop();
      session.requestAnimationFrame(onFrame);
    }, (e) => {
      xr.starting = false;
      say("[webxr] the AR session was refused: " + e.message);
    });
  };

  xr.end = function (because) {
    if (!xr.session) return;
    xr.endedBecause = because || "";
    xr.session.end().catch(() => {});
  };

  function poseInto(out, at, t) {
    const p = t.position, q = t.orientation;
    out[at] = p.x; out[at + 1] = p.y; out[at + 2] = p.z;
    out[at + 3] = q.x; out[at + 4] = q.y; out[at + 5] = q.z; out[at + 6] = q.w;
  }

  function packFrame(frame) {
    const viewer = frame.getViewerPose(xr.refSpace);
    // viewer: tracked (0/1), emulated position (0/1), pose ×7, visibility (1 visible)
    const v = new Float32Array(10);
    if (viewer) {
      v[0] = 1;
      v[1] = viewer.emulatedPosition ? 1 : 0;
      poseInto(v, 2, viewer.views.length ? viewer.views[0].transform : viewer.transform);
    }
    v[9] = xr.session.visibilityState === "visible" ? 1 : 0;
    xr.packed[Pack.Viewer] = v;
    // view: projection ×16, viewport ×4, framebuffer size ×2
    const view = new Float32Array(22);
    if (viewer && viewer.views.length) {
      view.set(viewer.views[0].projectionMatrix, 0);
      const vp = xr.layer.getViewport(viewer.views[0]);
      view[16] = vp.x; view[17] = vp.y; view[18] = vp.width; view[19] = vp.height;
    }
    view[20] = xr.layer.framebufferWidth;
    view[21] = xr.layer.framebufferHeight;
    xr.packed[Pack.View] = view;
    // hits, nearest first: pose ×7 each
    const results = xr.hitSource ? frame.getHitTestResults(xr.hitSource) : [];
    const hits = [];
    for (const r of results) {
      const p = r.getPose(xr.refSpace);
      if (p) hits.push(p.transform);
    }
    const h = new Float32Array(hits.length * 7);
    hits.forEach((t, i) => poseInto(h, i * 7, t));
    xr.packed[Pack.Hits] = h;
    // planes: id, pose ×7, vertical (0/1), n, n × (x, z)
    const planes = [];
    if (frame.detectedPlanes) {
      for (const plane of frame.detectedPlanes) {
        const p = frame.getPose(plane.planeSpace, xr.refSpace);
        if (!p) continue;
        if (!xr.planeIds.has(plane)) xr.planeIds.set(plane, xr.nextPlane++);
        const row = [xr.planeIds.get(plane), 0, 0, 0, 0, 0, 0, 1, plane.orientation === "vertical" ? 1 : 0,
                     plane.polygon.length];
        const t = p.transform;
        row[1] = t.position.x; row[2] = t.position.y; row[3] = t.position.z;
        row[4] = t.orientation.x; row[5] = t.orientation.y; row[6] = t.orientation.z; row[7] = t.orientation.w;
        for (const pt of plane.polygon) row.push(pt.x, pt.z);
        planes.push(...row);
      }
    }
    xr.packed[Pack.Planes] = Float32Array.from(planes);
    // anchors: id, state (0 waiting, 1 tracked, 2 not tracked now, 3 failed), pose ×7
    const anchors = new Float32Array(xr.anchors.size * 9);
    let i = 0;
    for (const [id, a] of xr.anchors) {
      anchors[i] = id;
      let state = a.failed ? 3 : a.pending ? 0 : 2;
      if (a.anchor && frame.trackedAnchors && frame.trackedAnchors.has(a.anchor)) {
        const p = frame.getPose(a.anchor.anchorSpace, xr.refSpace);
        if (p) {
          state = 1;
          poseInto(anchors, i + 2, p.transform);
        }
      }
      anchors[i + 1] = state;
      i += 9;
    }
    xr.packed[Pack.Anchors] = anchors;
    // depth (where granted and asked for): width, height, then the view's pose ×7 and projection ×16, then
    // metres row by row from the picture's bottom
    let depth = new Float32Array(0);
    if (xr.depthWanted && viewer && viewer.views.length && frame.getDepthInformation &&
        xr.features.includes("depth-sensing")) {
      let info = null;
      try { info = frame.getDepthInformation(viewer.views[0]); } catch (e) { info = null; }
      if (info && info.width > 0 && info.height > 0) {
        // A grid of at most 96 × 72: enough for the scan's fit, small enough to copy each frame.
        const step = Math.max(1, Math.ceil(Math.max(info.width / 96, info.height / 72)));
        const w = Math.floor(info.width / step), hgt = Math.floor(info.height / step);
        depth = new Float32Array(2 + 7 + 16 + w * hgt);
        depth[0] = w; depth[1] = hgt;
        poseInto(depth, 2, viewer.views[0].transform);
        depth.set(viewer.views[0].projectionMatrix, 9);
        for (let row = 0; row < hgt; ++row)
          for (let col = 0; col < w; ++col) {
            // getDepthInMeters takes normalised view coordinates, y down from the top.
            const u = (col + 0.5) / w, vv = 1 - (row + 0.5) / hgt;
            let m = 0;
            try { m = info.getDepthInMeters(u, vv); } catch (e) { m = 0; }
            depth[25 + row * w + col] = m;
          }
      }
    }
    xr.packed[Pack.Depth] = depth;
  }

  function onFrame(time, frame) {
    const session = frame.session;
    if (session !== xr.session) return;
    session.requestAnimationFrame(onFrame);
    xr.frame = frame;
    xr.frameCount++;
    try {
      packFrame(frame);
    } catch (e) {
      say("[webxr] frame not read: " + e.message);
    }
    if (xr.GL) {
      if (xr.layer.framebuffer) xr.GL.framebuffers[0] = xr.layer.framebuffer;
      else delete xr.GL.framebuffers[0];
    }
    // One frame of the program, drawn into the layer.
    if (Module._tommerly_host_frame) Module._tommerly_host_frame();
    xr.frame = null;
  }

  // Anchors are made inside a frame (the program's Advance runs inside one) and come asynchronously.
  xr.addAnchor = function (id, px, py, pz, qx, qy, qz, qw) {
    const frame = xr.frame;
    if (!frame || !frame.createAnchor || !xr.features.includes("anchors")) return 0;
    const entry = {anchor: null, pending: true, failed: false};
    xr.anchors.set(id, entry);
    const pose = new XRRigidTransform({x: px, y: py, z: pz}, {x: qx, y: qy, z: qz, w: qw});
    frame.createAnchor(pose, xr.refSpace).then((anchor) => {
      entry.pending = false;
      if (!xr.anchors.has(id)) {
        anchor.delete();
        return;
      }
      entry.anchor = anchor;
    }, (e) => {
      entry.pending = false;
      entry.failed = true;
      say("[webxr] anchor " + id + " refused: " + e.message);
    });
    return 1;
  };

  xr.removeAnchor = function (id) {
    const entry = xr.anchors.get(id);
    if (!entry) return 0;
    if (entry.anchor) entry.anchor.delete();
    xr.anchors.delete(id);
    return 1;
  };

  window.TommerlyXr = xr;
  xr.probe();
})();
