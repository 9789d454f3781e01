// Keeps the site in the browser's cache, so that Tavlio opens without a network after the
// first visit. The cache's name changes with every build; an old one is dropped.
"use strict";
const CACHE = "tavlio-@VERSION@";
const FILES = [
  "./", "index.html", "tavlio.js", "tavlio.wasm", "tavlio.data", "manifest.webmanifest",
  "favicon.png", "icons/tavlio-48.png", "icons/tavlio-64.png", "icons/tavlio-128.png",
  "icons/tavlio-256.png", "icons/tavlio-512.png"
];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

// The site's own files come from the cache first; anything else goes to the network.
self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then((c) =>
    c.match(event.request, {ignoreSearch: true}).then((hit) => hit || fetch(event.request))));
});
