// The page's glue around the program: fetches the app package into /package, restores the data folder
// /data from the browser's storage (IndexedDB), turns the address's parameters into the program's
// arguments, and starts it. ?script=URL fetches a script file and runs it; other parameters become
// options (?persona=leder&open=361580 is --persona leder --open 361580).
"use strict";

(function () {
  const status = document.getElementById("status");
  // Options come from the address's query and its fragment. A secret (the sync token, a guest link's code)
  // belongs in the fragment, which the browser never sends to a server; either way it is taken out of the
  // address at once so it stays in neither the history nor a bookmark. #gjest=CODE becomes --gjest CODE.
  const params = new URLSearchParams(location.search);
  for (const [key, value] of new URLSearchParams(location.hash.slice(1))) params.append(key, value);
  if (params.has("token") || params.has("gjest")) {
    const query = new URLSearchParams(location.search);
    query.delete("token");
    query.delete("gjest");
    const fragment = new URLSearchParams(location.hash.slice(1));
    fragment.delete("token");
    fragment.delete("gjest");
    const rest = (query.toString() ? "?" + query : "") + (fragment.toString() ? "#" + fragment : "");
    history.replaceState(history.state, "", location.pathname + rest);
  }
  const log = [];

  function say(text) {
    log.push(text);
    console.log(text);
  }

  async function fetchBytes(url) {
    const response = await fetch(url, {cache: "no-cache"});
    if (!response.ok) throw new Error(url + ": " + response.status + " " + response.statusText);
    return new Uint8Array(await response.arrayBuffer());
  }

  function mkdirs(FS, path) {
    let at = "";
    for (const part of path.split("/").filter(Boolean)) {
      at += "/" + part;
      try { FS.mkdir(at); } catch (e) { /* already there */ }
    }
  }

  // The package's files, as package/index.txt lists them.
  async function loadPackage(FS) {
    const index = new TextDecoder().decode(await fetchBytes("package/index.txt"));
    const files = index.split("\n").filter(Boolean);
    await Promise.all(files.map(async (name) => {
      const bytes = await fetchBytes("package/" + name);
      mkdirs(FS, "/package/" + name.split("/").slice(0, -1).join("/"));
      FS.writeFile("/package/" + name, bytes);
    }));
    return files.length;
  }

  function syncData(FS, populate) {
    return new Promise((resolve, reject) =>
      FS.syncfs(populate, (error) => (error ? reject(error) : resolve())));
  }

  async function prepare(Module) {
    const FS = Module.FS;
    const files = await loadPackage(FS);
    mkdirs(FS, "/data");
    FS.mount(Module.IDBFS, {}, "/data");
    await syncData(FS, true);
    // After each durable write the program asks for a copy of /data into IndexedDB; it says "lagret" once
    // `flushed` has reached the writes it made. One copy at a time; writes during it start another.
    Module.tommerlyData = {
      written: 0,
      flushed: 0,
      running: false,
      again: false,
      wrote() {
        this.written++;
        this.flush();
      },
      flush() {
        if (this.running) {
          this.again = true;
          return;
        }
        this.running = true;
        this.again = false;
        const upTo = this.written;
        FS.syncfs(false, (error) => {
          this.running = false;
          if (error) say("[web] the data folder did not reach the browser's storage: " + error);
          else this.flushed = upTo;
          if (this.again) this.flush();
        });
      },
    };
    mkdirs(FS, "/shots");
    const args = [];
    for (const [key, value] of params) {
      if (key === "script") {
        FS.writeFile("/run.script", await fetchBytes(value));
        args.push("--script", "/run.script", "--screenshot-dir", "/shots");
      } else {
        args.push("--" + key);
        if (value !== "") args.push(value);
      }
    }
    if (navigator.storage && navigator.storage.persist) {
      // Verdicts must outlive the browser's clean-ups; a refusal still keeps them until space runs short.
      navigator.storage.persist().then((granted) => say("[web] persistent storage " + (granted ? "granted" : "not granted")));
    }
    const shown = args.map((a, i) => (args[i - 1] === "--token" ? "(token)" : args[i - 1] === "--gjest" ? "(kode)" : a));
    say("[web] package: " + files + " files; arguments: " + JSON.stringify(shown));
    return args;
  }

  // Installable and usable offline (on https, or http on this machine). A scripted test run does without,
  // so that what it loads is the build under test.
  if ("serviceWorker" in navigator && !params.has("script")) {
    navigator.serviceWorker.register("sw.js").then(
      () => say("[web] service worker registered"),
      (error) => say("[web] no service worker: " + error.message));
  }

  window.Module = {
    canvas: document.getElementById("canvas"),
    print: say,
    printErr: say,
    tommerlyLog: log,
    onTommerlyEnd(code) {
      window.tommerlyEnded = code;
      say("[web] run ended with code " + code);
    },
    onRuntimeInitialized() {
      prepare(Module).then((args) => {
        status.remove();
        Module.callMain(args);
      }).catch((error) => {
        status.textContent = "Kunne ikke starte: " + error.message;
        say("[web] start failed: " + error.message);
        window.tommerlyEnded = 2;
      });
    },
  };
})();
