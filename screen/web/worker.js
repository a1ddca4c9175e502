// The page's service worker: keeps the page's files for visits without a network. It
// serves them from its cache, which holds one build's files under that build's name;
// a new build's worker fills its own cache and deletes the older ones.
'use strict';
// Its caches are named for the program (@ID@), so that it deletes no other's on the origin.
const kCache = '@ID@-@VERSION@';
const kFiles = @FILES@;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('@ID@-') && name !== kCache)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page itself under whatever name it was asked for (the folder, index.html).
  const key = request.mode === 'navigate' ? new URL('./', self.registration.scope).href : request;
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(key, {ignoreSearch: true}))
    .then((cached) => cached || fetch(request)));
});
