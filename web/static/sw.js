// The web player's service worker: keeps the player's files and the site's data in the browser's
// cache so that a later visit starts without network. The player's files and data/manifest.json
// come from the network while there is one (a new version is taken at once) and from the cache
// when there is none; a picture of the site's data is kept under its digest from the manifest
// (by this worker as it passes, by the page for what its start fetched before the worker was at
// work), so an unchanged one is never fetched again and a changed one replaces it by content.
// The player's saves live in IndexedDB, which this worker never opens.
'use strict';

const SCOPE = self.registration.scope;
// One cache per site: several sites may share one web address.
const CACHE = 'quibgame ' + SCOPE;
// The player's files, kept when the worker is installed. A file missing here is still kept when
// the page first fetches it through the worker.
const PLAYER = ['', 'index.html', 'quib.css', 'quibgame.js', 'quibgame.wasm', 'forms.js', 'desk.js',
  'store.js', 'windows.js', 'quib.js', 'saves.js', 'splash.png', 'quibgame-32.png', 'quibgame-tilted-32.png',
  'quibgame.webmanifest', 'quibgame-192.png', 'quibgame-512.png'];
const MANIFEST = SCOPE + 'data/manifest.json';
// Kept in the cache (not in memory: the browser stops an idle worker) when a player file came
// in changed, until the page has been told.
const UPDATED = SCOPE + 'quibgame-updated';
const DIGEST = /^[0-9a-f]{64}$/;

// What is still being put into the cache; the page's question about an update waits for it.
const pending = new Set();
function later(event, work) {
  const p = work.catch((e) => console.warn('QuibGame cache:', e)).finally(() => pending.delete(p));
  pending.add(p);
  event.waitUntil(p);
}

function sameBytes(a, b) {
  if (a.byteLength !== b.byteLength) return false;
  const x = new Uint8Array(a);
  const y = new Uint8Array(b);
  for (let i = 0; i < x.length; ++i) if (x[i] !== y[i]) return false;
  return true;
}

// A copy of a response with its bytes read, so that it can be compared and stored.
async function readResponse(response) {
  const bytes = await response.arrayBuffer();
  const headers = new Headers(response.headers);
  return { bytes, response: () => new Response(bytes, { status: response.status, statusText: response.statusText, headers }) };
}

// Keeps a player file or the manifest; a player file that differs from the one kept marks an
// update for the page to tell. An unchanged file is not written again.
async function keep(cache, url, response) {
  const fresh = await readResponse(response);
  const old = await cache.match(url);
  if (old) {
    if (sameBytes(await old.arrayBuffer(), fresh.bytes)) return;
    if (url !== MANIFEST) await cache.put(UPDATED, new Response('1'));
  }
  await cache.put(url, fresh.response());
  if (url === MANIFEST) {
    digestsKnown = digestsOf(fresh.bytes);
    await dropOldData(cache, digestsKnown);
  }
}

// ---------- the site's data ----------

// The manifest's digests (name -> SHA-256) as last seen, read again from the cache when the
// browser has restarted the worker.
let digestsKnown = null;
function digestsOf(bytes) {
  const digests = new Map();
  try {
    const given = JSON.parse(new TextDecoder().decode(bytes)).sha256;
    if (given && typeof given === 'object' && !Array.isArray(given)) {
      for (const name of Object.keys(given))
        if (typeof given[name] === 'string' && DIGEST.test(given[name])) digests.set(name, given[name]);
    }
  } catch (e) { /* no digests: data files go to the network */ }
  return digests;
}
async function digests(cache) {
  if (!digestsKnown) {
    const kept = await cache.match(MANIFEST);
    digestsKnown = kept ? digestsOf(await kept.arrayBuffer()) : new Map();
  }
  return digestsKnown;
}

// The data file a URL names (as the site lists it), or '' for anything else.
function dataName(url) {
  const prefix = SCOPE + 'data/';
  if (!url.startsWith(prefix) || url === MANIFEST) return '';
  try {
    return url.slice(prefix.length).split('/').map(decodeURIComponent).join('/');
  } catch (e) {
    return '';
  }
}
const dataKey = (url, digest) => url + '?sha256=' + digest;

// Data files the site no longer lists with that digest are dropped.
async function dropOldData(cache, current) {
  for (const request of await cache.keys()) {
    const at = new URL(request.url);
    const digest = at.searchParams.get('sha256');
    at.search = '';
    const name = dataName(at.href);
    if (name && current.get(name) !== digest) await cache.delete(request);
  }
}

async function hex(bytes) {
  const d = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(d, (b) => b.toString(16).padStart(2, '0')).join('');
}

// Only pictures are kept: the page shows them by their URLs, while the game reads the other data
// files from its data folder in IndexedDB (the same test as the page's pictureType).
function isPicture(buffer) {
  const bytes = new Uint8Array(buffer, 0, Math.min(4, buffer.byteLength));
  const starts = (...head) => head.every((b, i) => bytes[i] === b);
  return starts(0x42, 0x4d) || starts(0x47, 0x49, 0x46, 0x38) || starts(0x89, 0x50, 0x4e, 0x47) || starts(0xff, 0xd8, 0xff);
}

// Kept only when the bytes are those the manifest names: a file replaced on the server between
// the manifest and the file is fetched again next time.
async function keepData(cache, url, digest, response) {
  const fresh = await readResponse(response);
  if (!isPicture(fresh.bytes) || (await hex(fresh.bytes)) !== digest) return;
  for (const old of await cache.keys(url, { ignoreSearch: true })) await cache.delete(old);
  await cache.put(dataKey(url, digest), fresh.response());
}

async function dataFile(event, url, name) {
  const cache = await caches.open(CACHE);
  const digest = (await digests(cache)).get(name);
  if (digest) {
    const kept = await cache.match(dataKey(url, digest));
    if (kept) return kept;
  }
  let response;
  try {
    response = await fetch(event.request);
  } catch (e) {
    // No network: the copy kept, whatever its digest (the manifest may be the one kept too).
    const kept = await cache.match(url, { ignoreSearch: true });
    if (kept) return kept;
    throw e;
  }
  if (digest && response.ok && response.status === 200 && response.type === 'basic')
    later(event, keepData(cache, url, digest, response.clone()));
  return response;
}

// ---------- the player's files and the manifest ----------

async function networkFirst(event, url) {
  const cache = await caches.open(CACHE);
  let response;
  try {
    // The page's own document as the browser asks for it; the rest checked with the server, so
    // that a new version is taken at this start.
    response = event.request.mode === 'navigate' ? await fetch(event.request) : await fetch(url, { cache: 'no-cache' });
  } catch (e) {
    const kept = await cache.match(url) || (event.request.mode === 'navigate' ? await cache.match(SCOPE) : undefined);
    if (kept && url === MANIFEST) digestsKnown = digestsOf(await kept.clone().arrayBuffer());
    if (kept) return kept;
    throw e;
  }
  if (!(response.ok && response.status === 200 && response.type === 'basic' && !response.redirected))
    return response;
  if (url === MANIFEST) {
    // The page asks for the data files right after the manifest: their digests must be this
    // manifest's by then, or a copy kept under an earlier digest would be given for a changed file.
    const fresh = await readResponse(response);
    digestsKnown = digestsOf(fresh.bytes);
    later(event, keep(cache, url, fresh.response()));
    return fresh.response();
  }
  later(event, keep(cache, url, response.clone()));
  return response;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Each file on its own: a player without one of them is still kept.
    await Promise.all([...PLAYER.map((f) => SCOPE + f), MANIFEST].map(async (url) => {
      try {
        const r = await fetch(url, { cache: 'no-cache' });
        if (r.ok && r.status === 200 && !r.redirected) await keep(cache, url, r);
      } catch (e) { /* kept when the page fetches it */ }
    }));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  // The page of the first visit is served from now on, so what it fetches later is kept.
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(SCOPE)) return;
  const at = new URL(request.url);
  at.search = '';
  at.hash = '';
  const url = at.href;
  if (url === SCOPE + 'sw.js') return;
  const name = dataName(url);
  event.respondWith(name ? dataFile(event, url, name) : networkFirst(event, url));
});

// The page asks once it has started whether this visit took a new version of the player; the
// answer is given once.
self.addEventListener('message', (event) => {
  if (event.data !== 'updated?' || !event.ports[0]) return;
  event.waitUntil((async () => {
    await Promise.all([...pending]);
    const cache = await caches.open(CACHE);
    const updated = await cache.delete(UPDATED);
    event.ports[0].postMessage(updated);
  })());
});
