// The web player's service worker: keeps the player and the site's data in the browser's cache
// so that a later visit starts without waiting for the network, and without network at all.
// The player's files are kept as one version, a set of its own: a start is answered from the set
// in use at once, and a newer version is fetched beside it into a new set; the next start takes
// that set when it is complete, so a page never mixes files of two versions, and the page is told
// once. data/manifest.json comes from the network while there is one, from the cache when there
// is none; a picture of the site's data is kept under its digest from the manifest (by this
// worker as it passes, by the page for what its start fetched before the worker was at work), so
// an unchanged one is never fetched again and a changed one replaces it by content. The player's
// saves live in IndexedDB, which this worker never opens.
'use strict';

const SCOPE = self.registration.scope;
// One cache per site for the data: several sites may share one web address.
const CACHE = 'quibgame ' + SCOPE;
// The player's files; a file the site does not have (404) is left out of a set.
const PLAYER = ['', 'index.html', 'quib.css', 'quibgame.js', 'quibgame.wasm', 'boot.js', 'forms.js',
  'desk.js', 'store.js', 'windows.js', 'quib.js', 'saves.js', 'splash.png', 'quibgame-32.png',
  'quibgame-tilted-32.png', 'quibgame.webmanifest', 'quibgame-192.png', 'quibgame-512.png',
].map((f) => SCOPE + f);
const MANIFEST = SCOPE + 'data/manifest.json';
// Kept in the data cache (not in memory: the browser stops an idle worker): the name of the
// player's set in use, and, until the page has been told, that a start took a new one.
const IN_USE = SCOPE + 'quibgame-player';
const UPDATED = SCOPE + 'quibgame-updated';
// A set's last entry: a set without it was cut off while being written and is never used.
const COMPLETE = SCOPE + 'quibgame-complete';
// A set is named by when it was made: "quibgame player <ms> <scope>".
const SET_PREFIX = 'quibgame player ';
const DIGEST = /^[0-9a-f]{64}$/;
// A start whose page never asks for news (a player that fails to start) still looks for a newer
// version after this long.
const REFRESH_AFTER_MS = 10000;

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

// A whole answer from this site itself (not an error, a part, a redirect or another site's).
const sound = (r) => r.ok && r.status === 200 && r.type === 'basic' && !r.redirected;

// Keeps the manifest; an unchanged one is not written again.
async function keepManifest(cache, response) {
  const fresh = await readResponse(response);
  const old = await cache.match(MANIFEST);
  if (old && sameBytes(await old.arrayBuffer(), fresh.bytes)) return;
  await cache.put(MANIFEST, fresh.response());
  digestsKnown = digestsOf(fresh.bytes);
  await dropOldData(cache, digestsKnown);
}

// ---------- the player's sets ----------

// The sets of this site, newest first, as [name, made].
async function playerSets() {
  const sets = [];
  for (const name of await caches.keys()) {
    if (!name.startsWith(SET_PREFIX)) continue;
    const [made, ...scope] = name.slice(SET_PREFIX.length).split(' ');
    if (/^\d+$/.test(made) && scope.join(' ') === SCOPE) sets.push([name, Number(made)]);
  }
  return sets.sort((a, b) => b[1] - a[1]);
}
const completeSet = async (name) => !!(await (await caches.open(name)).match(COMPLETE));

// The name of the set in use ('' none yet), read again when the browser has restarted the worker,
// and the set itself, opened once for the files of a start rather than once for each.
let inUse = null;
let inUseCache = null;
async function setInUse() {
  if (inUse === null) {
    const kept = await (await caches.open(CACHE)).match(IN_USE);
    const name = kept ? await kept.text() : '';
    inUse = name && (await caches.has(name)) ? name : '';
  }
  return inUse;
}
async function useSet(name) {
  await (await caches.open(CACHE)).put(IN_USE, new Response(name));
  inUse = name;
  inUseCache = null;
}
async function setInUseCache() {
  const name = await setInUse();
  if (!name) return null;
  if (!inUseCache) inUseCache = caches.open(name);
  return inUseCache;
}

// At a start: the newest complete set made after the one in use is taken (and the page told),
// the older ones dropped. Sets made later than it are being written and are left alone.
async function takeNewerSet() {
  const now = await setInUse();
  const sets = await playerSets();
  const made = sets.find(([name]) => name === now)?.[1] ?? -1;
  for (const [name, when] of sets) {
    if (when <= made) break;
    if (!(await completeSet(name))) continue;
    await useSet(name);
    if (now) await (await caches.open(CACHE)).put(UPDATED, new Response('1'));
    for (const [old, oldWhen] of sets) if (oldWhen < when) await caches.delete(old);
    return;
  }
}

// Whether the server says a file is the one kept: the same validator (ETag or Last-Modified) and
// length. Then its bytes need not be read and compared.
function sameValidators(kept, response) {
  const of = (r) => ['ETag', 'Last-Modified', 'Content-Length'].map((h) => r.headers.get(h) || '');
  const [a, b] = [of(kept), of(response)];
  return !!(a[0] || a[1]) && a.every((v, i) => v === b[i]);
}

// The player's files from the network, checked with the server; kept as a new set when they
// differ from the newest complete set (the first set is used at once: no page shows another).
// A file that cannot be had leaves everything as it is until the next try.
async function fetchPlayer() {
  let newest = '';
  for (const [name] of await playerSets()) {
    if (await completeSet(name)) { newest = name; break; }
  }
  const base = newest ? await caches.open(newest) : null;
  let changed = !base;
  // url -> a function giving the response to keep
  const files = new Map();
  await Promise.all(PLAYER.map(async (url) => {
    const response = await fetch(url, { cache: 'no-cache' });
    const kept = base && await base.match(url);
    if (response.status === 404) {
      if (kept) changed = true;
      return;
    }
    if (!sound(response))
      throw new Error(`${url}: HTTP ${response.status}`);
    if (kept && sameValidators(kept, response)) {
      if (response.body) response.body.cancel().catch(() => {});
      files.set(url, () => base.match(url));
      return;
    }
    const fresh = await readResponse(response);
    if (kept && sameBytes(await kept.arrayBuffer(), fresh.bytes)) {
      files.set(url, () => base.match(url));
      return;
    }
    changed = true;
    files.set(url, fresh.response);
  }));
  if (!changed || !files.size) return;
  const name = SET_PREFIX + Date.now() + ' ' + SCOPE;
  const set = await caches.open(name);
  for (const [url, response] of files) await set.put(url, await response());
  await set.put(COMPLETE, new Response('1'));
  if (!(await setInUse())) await useSet(name);
}

// One look for a newer player at a time; once per start is enough. Starts are counted (in
// memory: a restarted worker counts anew) so that a start's late look is left out when it has
// looked already or another start has come since.
let refreshing = null;
let starts = 0;
let lookedAt = 0;
let justInstalled = false;
function refresh() {
  lookedAt = starts;
  if (!refreshing) {
    refreshing = fetchPlayer().catch((e) => console.warn('QuibGame player not refreshed:', e))
      .finally(() => { refreshing = null; });
  }
  return refreshing;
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

// The player's files from the set in use; the start of a page first takes a newer complete set.
// What the set does not hold (no set yet, a file outside the player) comes from the network.
async function playerFile(event, url) {
  const navigate = event.request.mode === 'navigate';
  if (navigate) {
    await takeNewerSet();
    const start = ++starts;
    event.waitUntil(new Promise((resolve) => setTimeout(resolve, REFRESH_AFTER_MS))
      .then(() => (start === starts && lookedAt !== start ? refresh() : undefined)));
  }
  const set = await setInUseCache();
  const kept = set && await set.match(url);
  if (kept) return kept;
  try {
    return await fetch(event.request);
  } catch (e) {
    const page = navigate && set && (await set.match(SCOPE) || await set.match(SCOPE + 'index.html'));
    if (page) return page;
    throw e;
  }
}

async function manifestFile(event, url) {
  const cache = await caches.open(CACHE);
  let response;
  try {
    response = await fetch(url, { cache: 'no-cache' });
  } catch (e) {
    const kept = await cache.match(url);
    if (kept) {
      digestsKnown = digestsOf(await kept.clone().arrayBuffer());
      return kept;
    }
    throw e;
  }
  if (!sound(response))
    return response;
  // The page asks for the data files right after the manifest: their digests must be this
  // manifest's by then, or a copy kept under an earlier digest would be given for a changed file.
  const fresh = await readResponse(response);
  digestsKnown = digestsOf(fresh.bytes);
  later(event, keepManifest(cache, fresh.response()));
  return fresh.response();
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    // The first set is used at once; a newer player's set (a new worker) at the next start.
    await refresh();
    justInstalled = true;
    try {
      const r = await fetch(MANIFEST, { cache: 'no-cache' });
      if (sound(r)) await keepManifest(await caches.open(CACHE), r);
    } catch (e) { /* kept when the page fetches it */ }
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    // The player's files as an earlier worker kept them, beside the data, are no longer read.
    const cache = await caches.open(CACHE);
    await Promise.all(PLAYER.map((url) => cache.delete(url)));
    // The page of the first visit is served from now on, so what it fetches later is kept.
    await self.clients.claim();
  })());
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
  event.respondWith(name ? dataFile(event, url, name) : url === MANIFEST ? manifestFile(event, url) : playerFile(event, url));
});

// The page asks once it has started whether this start took a new version of the player; the
// answer is given once. Then the worker looks for a newer one for the next start.
self.addEventListener('message', (event) => {
  if (event.data !== 'updated?' || !event.ports[0]) return;
  event.waitUntil((async () => {
    await Promise.all([...pending]);
    const cache = await caches.open(CACHE);
    const updated = await cache.delete(UPDATED);
    event.ports[0].postMessage(updated);
    // Fetched by this worker's install a moment ago: no second look at this start.
    if (justInstalled) {
      justInstalled = false;
      lookedAt = starts;
    } else {
      await refresh();
    }
  })());
});
