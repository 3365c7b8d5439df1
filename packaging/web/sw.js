// Keeps every file of this build, so that the program opens again without a network.
//
// Its cache is named after the folder it serves (its scope) and the build: copies of Nimbra
// under two paths of one server (two classes, two versions) each keep and clean only their own,
// and a new build of this copy fills a cache of its own before it takes over from the old one.
// A page always runs one build whole: the files that run code carry the build's stamp in their
// names, and a new build is taken at the page's next start (packaging/web/index.html).
"use strict";
const BUILD = "@BUILD@";
const FILES = [@FILES@];
const OWN = "nimbra " + self.registration.scope + " ";
const CACHE = OWN + BUILD;

// Only a complete build is kept: every file straight from the server (fetched whole: a revalidation
// could be answered "not modified" for a new index.html whose date a copy or an unzip kept, and
// hand back the old page from the browser's HTTP cache), and the page of this very build, not an older one that a
// server still being copied to may hand out. Otherwise nothing is kept, the old build stays in
// charge, and the browser tries again at the next visit.
async function keepBuild() {
  const responses = await Promise.all(FILES.map(async function (file) {
    const response = await fetch(new Request(file, { cache: "reload" }));
    if (!response.ok)
      throw new Error(file + ": " + response.status);
    if (file === "./" || file === "index.html") {
      if (!(await response.clone().text()).includes(BUILD))
        throw new Error(file + " is not the page of build " + BUILD);
    }
    return [file, response];
  }));
  const cache = await caches.open(CACHE);
  try {
    for (const [file, response] of responses)
      await cache.put(file, response);
  } catch (error) {
    await caches.delete(CACHE);
    throw error;
  }
}

self.addEventListener("install", function (event) {
  event.waitUntil(keepBuild().then(function () { return self.skipWaiting(); }));
});

// Once in charge, the older builds of this copy go: those named after its scope, and those of
// the first releases, which were named "nimbra-<build>" alone and are this copy's when they hold
// its page.
async function isOlderBuild(name) {
  if (name.startsWith(OWN))
    return name !== CACHE;
  if (!name.startsWith("nimbra-"))
    return false;
  return (await (await caches.open(name)).match(self.registration.scope)) !== undefined;
}

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(async function (names) {
    for (const name of names) {
      if (await isOlderBuild(name))
        await caches.delete(name);
    }
    await self.clients.claim();
  }));
});

// This build's copy first (its files never change), the network for anything else. Only this
// cache is looked in: never another copy's, and never one just deleted (which opening would
// bring back empty).
self.addEventListener("fetch", function (event) {
  if (event.request.method !== "GET")
    return;
  event.respondWith(caches.match(event.request, { cacheName: CACHE, ignoreSearch: true }).then(function (found) {
    return found || fetch(event.request);
  }));
});
