// Keeps every file of this build, fetched on the first visit, so that the program opens again
// without a network. Each build has its own cache name: a new build's worker fills a new cache
// and drops the old one once it takes over.
"use strict";
const CACHE = "nimbra-@VERSION@";
const FILES = [@FILES@];

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(FILES); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.startsWith("nimbra-") && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

// The cached copy first (the files of one build never change), the network for anything else.
self.addEventListener("fetch", function (event) {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(event.request, { ignoreSearch: true }).then(function (found) {
      return found || fetch(event.request);
    });
  }));
});
