// The service worker: keeps the app (page, glue, program) and its package so the app starts without a
// network on the building site. The cache is named after the build, so a new build replaces it whole. The
// sync service's API (/v1/) is never cached: verdicts go through the app's own outbox.
"use strict";

const CACHE = "tommerly-@BUILD@";
const SHELL = ["./", "index.html", "webxr.js", "app.js", "tommerly.js", "tommerly.wasm", "manifest.webmanifest",
               "package/index.txt"];

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await cache.addAll(SHELL);
    const index = await (await cache.match("package/index.txt")).text();
    await cache.addAll(index.split("\n").filter(Boolean).map((f) => "package/" + f));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith("tommerly-") && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== location.origin || url.pathname.includes("/v1/")) return;
  // The page itself from the network when there is one (a new build shows at once), else from the cache;
  // everything else from the cache first.
  if (event.request.mode === "navigate") {
    event.respondWith(fetch(event.request).catch(() => caches.match("index.html")));
    return;
  }
  event.respondWith(caches.match(event.request, {ignoreSearch: false}).then((hit) => hit || fetch(event.request)));
});
