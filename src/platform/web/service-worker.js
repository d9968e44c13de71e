// The page's offline copy: every file of one build kept in a cache named for that build, and served from
// it. The build stamps in its name and the list of its files (the page's own address first).
'use strict';

const build = '@SALTBURST_BUILD@';
const cacheName = 'saltburst-' + build;
const files = @SALTBURST_FILES@;
const page = new URL(files[0], self.location).href;

// A new build fetches all of its files before it takes over; it then takes over at once, so that the next
// load of the page is the new build, while a page already open goes on with the code it has.
self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(cacheName).then((c) => c.addAll(files.map((f) => new Request(f, {cache: 'no-cache'}))))
    .then(() => self.skipWaiting()));
});

// The caches of earlier builds go.
self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys().then((names) => Promise.all(names
    .filter((n) => n.startsWith('saltburst-') && n !== cacheName).map((n) => caches.delete(n)))));
});

// The page from the network when it answers within a few seconds, so that a new build is seen at once,
// else from the cache; every other file of the build from the cache, since its address names its build.
self.addEventListener('fetch', (e) => {
  const request = e.request;
  if (request.method !== 'GET') return;
  if (request.mode === 'navigate') {
    e.respondWith(fromNetworkElseCache(request));
    return;
  }
  e.respondWith(caches.open(cacheName).then((c) => c.match(request)).then((hit) => hit || fetch(request)));
});

function fromNetworkElseCache(request) {
  const cached = () => caches.open(cacheName).then((c) => c.match(page));
  const network = fetch(request);
  const late = new Promise((resolve) => setTimeout(resolve, 4000));
  return Promise.race([network.catch(() => null), late.then(() => null)]).then((answer) => {
    if (answer) return answer;
    return cached().then((hit) => hit || network);
  });
}
