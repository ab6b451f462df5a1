// Keeps the game in the browser's cache so that a later visit plays without
// a network. One cache per build (the build writes the version and the lists
// below), so a page of one build is only ever given files of that build.
// What the title needs is cached at install; a picture or a sound when the
// page first uses it, and the rest when the page asks, after its title.
'use strict';
var VERSION = '@VERSION@';
var SHELL = [/*@SHELL@*/];
var LATER = [/*@LATER@*/];
var CACHE = 'torii-' + VERSION;
var scope = new URL(self.registration.scope);
var known = new Set(SHELL.concat(LATER).map(function (n) { return new URL(n, scope).href; }));

// A new build's worker waits, as workers do, until no page of the build
// before it is open: a page open across an update goes on with the files of
// its own build (its pictures come when first drawn), and the old cache is
// dropped only once nothing can ask it for them.
self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(SHELL); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf('torii-') === 0 && n !== CACHE; })
                            .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

// Fetches a file of this build into the cache, unless it is there already.
function keep(cache, url) {
  return cache.match(url).then(function (hit) {
    if (hit) return hit;
    return fetch(url).then(function (response) {
      if (response.ok) cache.put(url, response.clone());
      return response;
    });
  });
}

// The page sends the files it will want offline (the pictures, and the sounds
// in the format this browser plays) once its title is up; a few at a time,
// so that they never crowd out what the player is waiting for.
self.addEventListener('message', function (event) {
  var urls = (event.data && event.data.keep) || [];
  urls = urls.map(function (u) { return new URL(u, scope).href; }).filter(function (u) { return known.has(u); });
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    function next() {
      var url = urls.shift();
      if (!url) return null;
      return keep(cache, url).catch(function () {}).then(next);
    }
    return Promise.all([next(), next(), next()]);
  }));
});

// The cache first: in one build a name always holds the same file. A file
// of this build that is not cached yet is kept as it arrives.
self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET') return;
  var url = new URL(event.request.url);
  url.search = '';
  var page = event.request.mode === 'navigate' && url.href.indexOf(scope.href) === 0;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    if (page) return cache.match(scope.href).then(function (hit) { return hit || fetch(event.request); });
    if (known.has(url.href)) return keep(cache, url.href);
    return fetch(event.request);
  }));
});
