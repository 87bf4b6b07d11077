// Runs the phone build in Debian's headless Chromium and reports what it did.
//
//   node run_page.mjs --site DIR [--script FILE] [--param k=v …] [--shots DIR] [--until-log TEXT]
//                     [--then-script FILE [--then-param k=v …]] [--origin URL] [--timeout S] [--timing]
//
// Serves DIR (the built page and its package) on a free loopback port, opens it with the given address
// parameters, and prints the page's log. With --script the script file is served too and run by the page
// (?script=…); the run passes when the script's run ends with code 0. With --until-log it passes once a
// log line contains TEXT. Every picture the script took (`shot NAME`) is written to --shots, and a picture
// that shows a single colour — a screen that draws nothing — fails the run, as does any page error.
// --tap-and-type "LOG|X,Y|KIND|TEXT": once a line contains LOG, a finger taps CSS point X,Y; the keyboard's
// hidden input must then have the focus with inputmode KIND, and TEXT is typed into it.
// --frames-after-log TEXT prints the work time of the frames drawn after the line (median, 95th percentile,
// worst) when the run ends, for the benchmarks. --offline-again (with --until-log): once the service worker is ready, the network is cut and the page
// loaded again; it must reach the same line from the worker's cache. --expect-download EXT passes only when the page offered a file ending in EXT as a download (a PDF must
// begin with %PDF); it is kept in --shots. --origin opens the page from another server (the sync service's --web) instead; the scripts still come
// from this one. --then-script loads the page again once the first script's run has ended (the same browser, so what the
// first run saved in IndexedDB is what the second finds) and runs the second script, with --then-param.
// --xr iwer runs the page over the browser's WebXR with iwer (tests/web/node_modules) as its AR and the
// simulated site as iwer's world (xr_site_runtime.js); --xr none takes WebXR out of the browser. Without
// --xr the page stands the simulated phone in (--ar simulated), as the desktop does.
// --end-xr-after-log TEXT: once a line contains TEXT, the AR session is ended as the browser would end it.
// --tap-after-log "LOG|X,Y": once a line contains LOG, a finger taps CSS point X,Y of the page (during AR
// it lands on the session's DOM overlay).
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import puppeteer from "puppeteer-core";

function parseArgs(argv) {
  const out = {params: [], thenParams: [], timeout: 240};
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i], next = () => argv[++i];
    if (a === "--site") out.site = next();
    else if (a === "--script") out.script = next();
    else if (a === "--then-script") out.thenScript = next();
    else if (a === "--then-param") out.thenParams.push(next());
    else if (a === "--param") out.params.push(next());
    else if (a === "--shots") out.shots = next();
    else if (a === "--until-log") out.untilLog = next();
    else if (a === "--timeout") out.timeout = Number(next());
    else if (a === "--timing") out.timing = true;
    else if (a === "--origin") out.origin = next();
    else if (a === "--expect-download") out.expectDownload = next();
    else if (a === "--offline-again") out.offlineAgain = true;
    else if (a === "--frames-after-log") out.framesAfterLog = next();
    else if (a === "--tap-and-type") out.tapAndType = next();
    else if (a === "--xr") out.xr = next();
    else if (a === "--end-xr-after-log") out.endXrAfterLog = next();
    else if (a === "--tap-after-log") out.tapAfterLog = next();
    else throw new Error("unknown argument " + a);
  }
  if (!out.site) throw new Error("--site DIR is needed");
  if (out.xr && out.xr !== "iwer" && out.xr !== "none") throw new Error("--xr is iwer or none");
  return out;
}

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".mjs": "text/javascript",
  ".wasm": "application/wasm", ".json": "application/json", ".webmanifest": "application/manifest+json",
  ".glb": "model/gltf-binary", ".png": "image/png", ".woff2": "font/woff2", ".txt": "text/plain; charset=utf-8",
  ".script": "text/plain; charset=utf-8", ".vert": "text/plain", ".frag": "text/plain",
};

// A static server for the site, and the scripts under /scripts/.
function serve(site, scripts) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://localhost");
    let file;
    if (url.pathname.startsWith("/scripts/")) file = scripts[decodeURIComponent(url.pathname.slice(9))];
    else file = path.join(site, path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, ""));
    if (file && fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, "index.html");
    if (!file || !fs.existsSync(file)) {
      res.writeHead(404);
      res.end();
      return;
    }
    // The scripts may be fetched by a page from another origin (--origin).
    res.writeHead(200, {"Content-Type": types[path.extname(file)] || "application/octet-stream",
                        "Cache-Control": "no-cache", "Access-Control-Allow-Origin": "*"});
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  // A tour leg's "# start:" line gives the program's options (as address parameters here), and its
  // "# log:" lines texts the log must show.
  const wantInLog = [];
  if (args.script) {
    const text = fs.readFileSync(args.script, "utf8");
    const start = (text.match(/^# start:(.*)$/m) || [, ""])[1].trim().split(/\s+/).filter(Boolean);
    for (let i = 0; i < start.length; ++i) {
      if (!start[i].startsWith("--")) continue;
      const value = start[i + 1] && !start[i + 1].startsWith("--") ? start[++i] : "";
      args.params.push(start[i - (value ? 1 : 0)].slice(2) + "=" + value);
    }
    for (const m of text.matchAll(/^# log: (.*)$/gm)) wantInLog.push(m[1]);
  }
  // Which AR the page stands on.
  const ar = args.xr ? "ar=webxr" : "ar=simulated";
  args.params.push(ar);
  args.thenParams.push(ar);
  const scripts = {};
  if (args.script) scripts[path.basename(args.script)] = path.resolve(args.script);
  if (args.thenScript) scripts[path.basename(args.thenScript)] = path.resolve(args.thenScript);
  const server = await serve(path.resolve(args.site), scripts);
  const own = `http://127.0.0.1:${server.address().port}`;
  const origin = args.origin ? args.origin.replace(/\/$/, "") : own;
  const address = (script, params) => {
    const q = new URLSearchParams();
    for (const p of params) {
      const at = p.indexOf("=");
      q.append(at < 0 ? p : p.slice(0, at), at < 0 ? "" : p.slice(at + 1));
    }
    if (script) q.append("script", own + "/scripts/" + path.basename(script));
    // The token goes in the fragment, which is not sent to the server.
    const secret = new URLSearchParams();
    if (q.has("token")) {
      secret.append("token", q.get("token"));
      q.delete("token");
    }
    return origin + "/?" + q.toString() + (secret.toString() ? "#" + secret.toString() : "");
  };

  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    protocolTimeout: (args.timeout + 60) * 1000,
    // Root in CI needs --no-sandbox; WebGL2 comes from SwiftShader without a GPU.
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
           "--window-size=390,844", "--lang=nb-NO"],
  });
  const failures = [];
  let exitCode = 1;
  try {
    const page = await browser.newPage();
    // A phone's screen: 390 × 844 CSS pixels at a device pixel ratio of 2, with touch.
    await page.setViewport({width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
    if (args.xr === "iwer") {
      const here = path.dirname(new URL(import.meta.url).pathname);
      const runtime = fs.readFileSync(path.join(here, "node_modules/iwer/build/iwer.min.js"), "utf8");
      const world = fs.readFileSync(path.join(here, "xr_site_runtime.js"), "utf8");
      await page.evaluateOnNewDocument(runtime + "\n" + world);
    } else if (args.xr === "none") {
      // A browser without WebXR at all (as on a phone whose browser has no AR).
      await page.evaluateOnNewDocument(() => { delete Navigator.prototype.xr; });
    }
    const lines = [];
    const waiters = [];
    page.on("console", (m) => {
      const text = m.text();
      lines.push(text);
      console.log(text);
      for (const w of waiters) if (!w.done && text.includes(w.text)) { w.done = true; w.resolve(); }
    });
    page.on("pageerror", (e) => failures.push("page error: " + e.message));
    const waitLog = (text) => new Promise((resolve) => {
      if (lines.some((l) => l.includes(text))) return resolve();
      waiters.push({text, resolve});
    });
    const deadline = (what) => new Promise((_, reject) =>
      setTimeout(() => reject(new Error(`timed out after ${args.timeout} s waiting for ${what}`)), args.timeout * 1000));

    const downloads = fs.mkdtempSync(path.join(process.env.TMPDIR || "/tmp", "tommerly-downloads-"));
    if (args.expectDownload) {
      const cdp = await browser.target().createCDPSession();
      await cdp.send("Browser.setDownloadBehavior", {behavior: "allow", downloadPath: downloads});
    }
    const started = Date.now();
    await page.goto(address(args.script, args.params));
    if (args.untilLog) {
      await Promise.race([waitLog(args.untilLog), deadline(`"${args.untilLog}"`)]);
      if (args.timing) console.log(`[timing] "${args.untilLog}" ${((Date.now() - started) / 1000).toFixed(3)} s after navigation`);
    }
    if (args.offlineAgain) {
      await Promise.race([page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        // The worker's install has cached everything once it is active.
        while (!navigator.serviceWorker.controller) await new Promise((r) => setTimeout(r, 100));
      }), deadline("the service worker")]);
      await page.setOfflineMode(true);
      console.log("[web-test] offline: loading the page again");
      lines.length = 0;
      await page.reload();
      await Promise.race([waitLog(args.untilLog), deadline(`"${args.untilLog}" offline`)]);
      console.log("[web-test] offline start reached the line");
    }
    const runToEnd = async () => {
      // Polled from here: one long wait inside the page would run into the protocol's own timeout on a slow
      // machine.
      const ended = (async () => {
        while ((await page.evaluate("window.tommerlyEnded")) === undefined) await new Promise((r) => setTimeout(r, 250));
      })();
      await Promise.race([ended, deadline("the script's end")]);
      const code = await page.evaluate("window.tommerlyEnded");
      if (code !== 0) failures.push("the run ended with code " + code);
      for (const want of wantInLog)
        if (!lines.some((l) => l.includes(want))) failures.push(`the log never said "${want}"`);
    };
    if (args.tapAndType) {
      const [log, at, kind, text] = args.tapAndType.split("|");
      const [x, y] = at.split(",").map(Number);
      waitLog(log).then(async () => {
        try {
          await page.touchscreen.tap(x, y);
          await page.waitForFunction(
            "document.activeElement && document.activeElement.id === 'tommerly-keyboard'", {timeout: 3000, polling: 20});
          const mode = await page.evaluate("document.activeElement.inputMode");
          console.log(`[web-test] the keyboard's input has the focus (inputmode ${mode})`);
          if (mode !== kind) failures.push(`the keyboard is "${mode}", not "${kind}"`);
          await page.keyboard.type(text);
        } catch (e) {
          failures.push("tap and type: " + e.message);
        }
      });
    }
    if (args.endXrAfterLog)
      waitLog(args.endXrAfterLog).then(async () => {
        const ended = await page.evaluate(async () => {
          const s = window.TommerlyXr && window.TommerlyXr.session;
          if (!s) return false;
          await s.end();
          return true;
        });
        console.log("[web-test] " + (ended ? "the AR session was ended from outside" : "no AR session to end"));
        if (!ended) failures.push("no AR session ran when it was to be ended");
      });
    if (args.tapAfterLog) {
      const [log, at] = args.tapAfterLog.split("|");
      const [x, y] = at.split(",").map(Number);
      waitLog(log).then(async () => {
        const target = await page.evaluate(`(document.elementFromPoint(${x}, ${y}) || {}).id || ""`);
        console.log(`[web-test] a finger taps ${x},${y} (on #${target})`);
        await page.touchscreen.tap(x, y);
      });
    }
    let framesFrom = null;
    if (args.framesAfterLog)
      waitLog(args.framesAfterLog).then(async () => {
        framesFrom = await page.evaluate("(Module.tommerlyFrameMs || []).length");
      });
    if (args.script) await runToEnd();
    if (args.framesAfterLog) {
      const ms = (await page.evaluate("Module.tommerlyFrameMs || []")).slice(framesFrom ?? 0).sort((a, b) => a - b);
      const at = (q) => ms[Math.min(ms.length - 1, Math.floor(q * ms.length))];
      if (!ms.length) failures.push("no frames after " + args.framesAfterLog);
      else console.log(`[frames] ${ms.length} frames: median ${at(0.5).toFixed(2)} ms, p95 ${at(0.95).toFixed(2)} ms, worst ${ms[ms.length - 1].toFixed(2)} ms`);
    }
    if (args.thenScript && !failures.length) {
      console.log("[web-test] loading the page again");
      lines.length = 0;
      wantInLog.length = 0;
      await page.goto(address(args.thenScript, args.thenParams));
      await runToEnd();
    }
    if (args.expectDownload) {
      let found = null;
      for (let i = 0; i < 100 && !found; ++i) {
        found = fs.readdirSync(downloads).find((n) => n.endsWith(args.expectDownload));
        if (!found) await new Promise((r) => setTimeout(r, 100));
      }
      if (!found) {
        failures.push(`no ${args.expectDownload} file was offered as a download`);
      } else {
        const bytes = fs.readFileSync(path.join(downloads, found));
        console.log(`[web-test] download ${found}: ${bytes.length} bytes`);
        if (args.expectDownload === ".pdf" && bytes.subarray(0, 4).toString() !== "%PDF")
          failures.push(`${found} is not a PDF`);
        if (args.shots) {
          fs.mkdirSync(args.shots, {recursive: true});
          fs.copyFileSync(path.join(downloads, found), path.join(args.shots, found));
        }
      }
    }
    fs.rmSync(downloads, {recursive: true, force: true});
    if (args.shots) {
      fs.mkdirSync(args.shots, {recursive: true});
      // Each picture the script took, with the number of colours in it (one: nothing was drawn).
      const shots = await page.evaluate(async () => {
        const FS = Module.FS, out = [];
        for (const name of FS.readdir("/shots").filter((n) => n.endsWith(".png")).sort()) {
          const bytes = FS.readFile("/shots/" + name);
          const image = await createImageBitmap(new Blob([bytes], {type: "image/png"}));
          const c = new OffscreenCanvas(image.width, image.height);
          const g = c.getContext("2d");
          g.drawImage(image, 0, 0);
          const data = g.getImageData(0, 0, image.width, image.height).data;
          const colours = new Set();
          for (let i = 0; i < data.length && colours.size < 16; i += 4 * 97) colours.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
          let b = "";
          for (let i = 0; i < bytes.length; i += 0x8000) b += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
          out.push({name, base64: btoa(b), colours: colours.size, width: image.width, height: image.height});
        }
        return out;
      });
      for (const s of shots) {
        fs.writeFileSync(path.join(args.shots, s.name), Buffer.from(s.base64, "base64"));
        console.log(`[web-test] ${s.name}: ${s.width} × ${s.height}, ${s.colours >= 16 ? "16 or more" : s.colours} colours`);
        if (s.colours < 2) failures.push(`${s.name} shows a single colour: the screen drew nothing`);
      }
      await page.screenshot({path: path.join(args.shots, "page.png")});
    }
    exitCode = failures.length ? 1 : 0;
  } catch (e) {
    failures.push(e.message);
  } finally {
    await browser.close();
    server.close();
  }
  for (const f of failures) console.error("[web-test] FAILED: " + f);
  process.exit(failures.length ? 1 : exitCode);
}

main().catch((e) => {
  console.error("[web-test] " + e.stack);
  process.exit(1);
});
