// The page's service worker: the page installs and plays offline once it
// has been loaded. Its own files are fetched from the network whenever the
// network answers, so a new build is never hidden behind an old one, and
// from the build's cache when it does not. Nothing else is touched: the
// score server's /api/, key scripts (?keys=) and anything not of the page
// go to the network as if there were no service worker.
//
// The build writes the stamp and the files in (cmake/stamp_service_worker.cmake):
// each build is a new service worker, which the browser installs at once,
// with a cache of its own; the caches of older builds are deleted.
'use strict';

const build = '@BUILD@';
const files = @FILES@;
const cacheName = `varlok-${build}`;
const scope = new URL(self.registration.scope);
const index = new URL('index.html', scope).href;
// The paths of the page's files, and of its folder, which is index.html.
const ownPaths = new Set([scope.pathname, ...files.map((file) => new URL(file, scope).pathname)]);

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    await cache.addAll(files.map((file) => new Request(new URL(file, scope), { cache: 'no-cache' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('varlok-') && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== scope.origin || !ownPaths.has(url.pathname)) return;
  event.respondWith((async () => {
    try {
      return await fetch(url.href, { cache: 'no-cache', credentials: 'same-origin' });
    } catch (offline) {
      const cached = await caches.match(url.pathname === scope.pathname ? index : url.href,
        { cacheName, ignoreSearch: true });
      if (cached) return cached;
      throw offline;
    }
  })());
});
