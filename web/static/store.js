// The web player's storage: the data folder kept in IndexedDB (written back after each change),
// one page at a time owning it, the site's data installed into it at start, and pictures of the
// data folder as the site's URLs the page can show. Apart from the desk so that what touches the
// player's saved files stands in one place.
'use strict';

// ---------- persistence ----------

let syncChain = Promise.resolve();
// The data folder lives only in the page's memory: the browser gives no IndexedDB (turned off,
// private mode) or refused to open it. Saves last until the page is closed, and the player knows.
let inMemory = false;
// Whether the last write to IndexedDB failed: told once, until a write works again.
let syncFailed = false;

function syncOnce() {
  return new Promise((resolve) => M.FS.syncfs(false, (err) => resolve(err || null)));
}

// Writes the file system's changes to IndexedDB, one sync after the other. The database may have
// been taken away while the page runs (site data cleared, the browser's storage at fault): the
// first failure has the database opened anew, which writes the whole folder again, since the
// new database holds nothing of it. The browser's own message is English: the player is told in
// German, and the console keeps the browser's.
function persist() {
  if (inMemory || !ownsData()) return syncChain;
  syncChain = syncChain.then(async () => {
    let err = await syncOnce();
    if (!err) return;
    console.error('IndexedDB:', err);
    // The file system keeps its open database by name; without it it opens again.
    delete M.IDBFS.dbs[SITE_DB];
    err = await syncOnce();
    if (!err) {
      syncFailed = false;
      messageBox(pageText('storeReopened'), pageText('noteTitle'), 1, false);
      return;
    }
    console.error('IndexedDB, opened again:', err);
    // Said once: what the player saves from now on lives only until the page is closed (each
    // later change tries again).
    if (!syncFailed) {
      syncFailed = true;
      messageBox(pageText('storeFailed'), pageText('fileErrorTitle'), 2, false);
    }
  });
  return syncChain;
}

// The site: its page's address without query and fragment, as a folder. Each site keeps its own
// store, even beside another one on the same web origin (http://h/a/ and http://h/b/): one site's
// saves would be listed on the other and loaded with its content.
const SITE = new URL('.', location.href).href;
const SITE_DB = 'QuibGame ' + SITE;
// Where the player kept every site's data before: the file system names its database by the
// mount's path.
const SHARED_DB = '/quib';
const FILE_STORE = 'FILE_DATA';

const idbDone = (request) => new Promise((resolve, reject) => {
  request.onsuccess = () => resolve(request.result);
  request.onerror = (e) => { e.preventDefault(); reject(request.error); };
});
const idbCommitted = (transaction) => new Promise((resolve, reject) => {
  transaction.oncomplete = () => resolve();
  transaction.onerror = (e) => { e.preventDefault(); reject(transaction.error); };
  transaction.onabort = () => reject(transaction.error || new Error('aborted'));
});

// The database `name` when it exists; null without creating it (the upgrade a new one would get
// is aborted).
function openExisting(name) {
  return new Promise((resolve, reject) => {
    let fresh = false;
    const request = indexedDB.open(name);
    request.onupgradeneeded = () => { fresh = true; request.transaction.abort(); };
    request.onsuccess = () => resolve(request.result);
    request.onerror = (e) => {
      e.preventDefault();
      if (fresh) resolve(null);
      else reject(request.error);
    };
  });
}

// A site's store that holds nothing yet is given the records of the store all sites of the web
// origin shared before, as they are (their keys are the same paths): the player's saves, high
// scores and settings are there at the first visit after the change. The shared store is only
// read: a site of the origin not visited since, or a page of the former version still open, may
// need it yet. One transaction: all of it copied, or none.
async function takeSharedStore() {
  const db = await new Promise((resolve, reject) => M.IDBFS.getDB(SHARED_DB, (e, d) => (e ? reject(e) : resolve(d))));
  if (await idbDone(db.transaction([FILE_STORE], 'readonly').objectStore(FILE_STORE).count())) return;
  // A page of the former version still open writes to the shared store under the lock all sites
  // shared then: copied while it runs, its later saves would be missing here. Held while copying.
  // Another site's page copying it at the same moment holds it a moment only.
  if (navigator.locks) {
    const copied = await retried(() => navigator.locks.request('quibgame-data', { ifAvailable: true },
      async (lock) => (lock ? copySharedStore(db).then(() => true) : false)));
    if (copied) return;
    throw Object.assign(new Error(pageText('otherPage')), { otherPage: true });
  }
  await copySharedStore(db);
}

async function copySharedStore(db) {
  const shared = await openExisting(SHARED_DB);
  if (!shared) return;
  try {
    if (!shared.objectStoreNames.contains(FILE_STORE)) return;
    const from = shared.transaction([FILE_STORE], 'readonly').objectStore(FILE_STORE);
    const [keys, values] = await Promise.all([idbDone(from.getAllKeys()), idbDone(from.getAll())]);
    if (!keys.length) return;
    const to = db.transaction([FILE_STORE], 'readwrite');
    const store = to.objectStore(FILE_STORE);
    keys.forEach((key, i) => store.put(values[i], key));
    await idbCommitted(to);
  } finally {
    shared.close();
  }
}

// The data folder from IndexedDB at /quib (the site's own store), or in the page's memory when
// the browser has none to give or refuses it (told after the start). Nothing in IndexedDB is
// touched in that case: a later visit that gets it finds what was stored.
async function mountData() {
  M.FS.mkdir('/quib');
  if (typeof indexedDB !== 'undefined' && indexedDB) {
    // The game's paths stay /quib/...; the store they go to is the site's.
    const getDB = M.IDBFS.getDB;
    M.IDBFS.getDB = (name, callback) => getDB(name === SHARED_DB ? SITE_DB : name, callback);
    try {
      M.FS.mount(M.IDBFS, {}, '/quib');
      // Not taken (the browser's storage at fault): played in memory, the shared store kept for
      // the next visit to try again.
      await takeSharedStore();
      const err = await new Promise((resolve) => M.FS.syncfs(true, (e) => resolve(e || null)));
      if (!err) return;
      console.error('IndexedDB:', err);
    } catch (e) {
      if (e.otherPage) throw e;
      console.error('IndexedDB:', e);
    }
    try { M.FS.unmount('/quib'); } catch (e) { /* never mounted */ }
  }
  inMemory = true;
  startNotes.push(pageText('memoryOnly'));
}

// What the page remembers of the browser's storage (each refusal told once, not at every visit).
const STORAGE_STATE = '/quib/config/quibgame-storage.json';

// Asks the browser to keep the stored data when it runs short of space (it may clear it
// otherwise). Resolves true when it refused and the player was not told yet: the note is then
// due, and the next visit does not tell it again. A browser may ask its user first, so the start
// does not wait for it.
async function keepStorage() {
  if (inMemory || !navigator.storage || !navigator.storage.persist) return false;
  try {
    if (await navigator.storage.persisted() || await navigator.storage.persist()) return false;
  } catch (e) {
    return false;
  }
  let state = {};
  try { state = JSON.parse(M.FS.readFile(STORAGE_STATE, { encoding: 'utf8' })) || {}; } catch (e) { /* none yet */ }
  if (state.persistRefusedTold) return false;
  try {
    M.FS.writeFile(STORAGE_STATE, JSON.stringify({ ...state, persistRefusedTold: true }));
  } catch (e) {
    return false;
  }
  persist();
  return true;
}

// One page at a time owns the saved data: each page writes its whole copy of the data folder back
// to IndexedDB, so a second page of the game in the same browser would delete a save the first
// one made (not in its copy) and undo its counters. The owner holds a Web Lock until its run ends;
// pages of other sites have stores and locks of their own.
const DATA_LOCK = 'quibgame-data ' + SITE;
let releaseData = () => {};
// Whether this page still owns the saved data (only a lease can be lost, see dataLease).
let ownsData = () => true;
async function claimData() {
  // Web Locks exist on https and on this computer's own addresses; elsewhere a lease guards it.
  if (!navigator.locks) return dataLease();
  const attempt = () => new Promise((resolve) => {
    navigator.locks.request(DATA_LOCK, { ifAvailable: true }, (lock) => {
      resolve(!!lock);
      if (lock) return new Promise((release) => { releaseData = release; });
      return undefined;
    });
  });
  return retried(attempt);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A lock asked for a few times over two seconds: on a reload the page before may let go of it a
// moment after this one asks.
async function retried(attempt) {
  for (let i = 0; i < 8; ++i) {
    if (i) await sleep(250);
    if (await attempt()) return true;
  }
  return false;
}

// Without Web Locks (plain http on another computer's address): a lease in the site's local
// storage, the owning page's id with a heartbeat it renews every second, given up when the page
// goes (a reload's new page takes it over). A page that crashed leaves it behind: taken over once
// its heartbeat is old and no page answers for it on the site's channel. The answer matters
// because a browser runs the timers of a page in the background as rarely as once a minute.
const LEASE_BEAT_MS = 1000;
const LEASE_STALE_MS = 5000;
const LEASE_ANSWER_MS = 700;
// How long a page waits for a lease held by a living page to be given up (a reload's old page).
const LEASE_RELOAD_MS = 2500;
// The most a page waits for a crashed page's lease to go stale.
const LEASE_WAIT_MS = LEASE_STALE_MS + 5000;
async function dataLease() {
  let storage;
  try {
    storage = window.localStorage;
    storage.getItem(DATA_LOCK);
  } catch (e) {
    // No local storage either (turned off): nothing to keep two pages apart with.
    return true;
  }
  const me = Date.now().toString(36) + Math.random().toString(36).slice(2);
  const read = () => {
    try {
      const v = JSON.parse(storage.getItem(DATA_LOCK));
      if (v && typeof v.owner === 'string' && typeof v.beat === 'number') return v;
    } catch (e) { /* none, or not a lease: free */ }
    return null;
  };
  const write = () => {
    try { storage.setItem(DATA_LOCK, JSON.stringify({ owner: me, beat: Date.now() })); } catch (e) { /* full */ }
  };
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(DATA_LOCK) : null;
  // Whether the page `owner` answers that it holds the lease.
  const answers = (owner) => new Promise((resolve) => {
    if (!channel) { resolve(false); return; }
    const heard = (e) => { if (e.data && e.data.alive === owner) done(true); };
    const done = (yes) => { channel.removeEventListener('message', heard); clearTimeout(timer); resolve(yes); };
    const timer = setTimeout(() => done(false), LEASE_ANSWER_MS);
    channel.addEventListener('message', heard);
    channel.postMessage({ ask: owner });
  });

  const started = Date.now();
  for (;;) {
    const lease = read();
    let free = !lease || lease.owner === me;
    let living = false;
    if (!free) {
      living = await answers(lease.owner);
      free = !living && Math.abs(Date.now() - lease.beat) >= LEASE_STALE_MS;
    }
    if (free) {
      write();
      // Two pages taking it at the same moment: the later write stands, the other page sees it.
      await sleep(100 + Math.random() * 100);
      if ((read() || {}).owner === me) break;
    } else if (Date.now() - started > (living ? LEASE_RELOAD_MS : LEASE_WAIT_MS)) {
      if (channel) channel.close();
      return false;
    }
    await sleep(250);
  }

  // Held: renewed, answered for, given up when the page goes; taken again when the browser brings
  // the page back from its cache. A page that finds it taken (its heartbeat was stopped too long:
  // a frozen page) writes nothing more, and its player is told.
  let held = true;
  const lost = () => {
    if (!held) return;
    held = false;
    clearInterval(beat);
    if (!inMemory) messageBox(pageText('otherPage'), pageText('fileErrorTitle'), 2, false);
  };
  const renew = () => {
    if (!held) return;
    const lease = read();
    if (lease && lease.owner !== me) lost();
    else write();
  };
  const beat = setInterval(renew, LEASE_BEAT_MS);
  if (channel) channel.onmessage = (e) => { if (held && e.data && e.data.ask === me) channel.postMessage({ alive: me }); };
  window.addEventListener('storage', (e) => { if (e.key === DATA_LOCK || e.key === null) renew(); });
  const release = () => {
    if ((read() || {}).owner === me) {
      try { storage.removeItem(DATA_LOCK); } catch (e) { /* gone with the storage */ }
    }
  };
  window.addEventListener('pagehide', release);
  window.addEventListener('pageshow', (e) => { if (e.persisted) renew(); });
  ownsData = () => held;
  releaseData = () => {
    held = false;
    clearInterval(beat);
    release();
  };
  return true;
}

function exists(path) {
  try { M.FS.stat(path); return true; } catch (e) { return false; }
}

function mkdirs(path) {
  let at = '';
  for (const part of path.split('/').filter(Boolean)) {
    at += '/' + part;
    if (!exists(at)) M.FS.mkdir(at);
  }
}

// Names compare as the game's file layer matches them (the host's rule: ASCII and Latin-1
// capitals alike, trailing blanks ignored).
const sameName = (a, b) => M.sameFileName(a, b);

// The manifest's list `key` as checked relative names: "/"-separated parts, none empty, "." or
// "..", no "\" and no control characters, so no name reaches outside the data folder.
function manifestNames(manifest, key) {
  const list = manifest[key] === undefined ? [] : manifest[key];
  if (!Array.isArray(list)) throw new Error(pageText('manifestNoList', key));
  for (const name of list) {
    const bad = typeof name !== 'string' || /[\\\u0000-\u001f]/.test(name) ||
      name.split('/').some((part) => part === '' || part === '.' || part === '..');
    if (bad) throw new Error(pageText('manifestBadName', JSON.stringify(name)));
  }
  return list;
}

// The entries of each folder looked at, grouped by their names lower-cased without trailing
// blanks: a part can only match an entry of its group, so a folder of thousands of files is not
// searched for each of them. sameName decides within the group; an exact match comes first, as
// in the game's file layer. Told of what the install makes, so it is read once per folder.
class FolderIndex {
  constructor() { this.folders = new Map(); }
  static group(name) { return name.replace(/ +$/, '').toLowerCase(); }
  listing(folder) {
    let groups = this.folders.get(folder);
    if (!groups) {
      groups = new Map();
      this.folders.set(folder, groups);
      let entries = [];
      try { entries = M.FS.readdir(folder); } catch (e) { /* not there yet */ }
      for (const e of entries) if (e !== '.' && e !== '..') this.added(folder, e);
    }
    return groups;
  }
  added(folder, entry) {
    const groups = this.listing(folder);
    const key = FolderIndex.group(entry);
    const group = groups.get(key);
    if (!group) groups.set(key, [entry]);
    else if (!group.includes(entry)) group.push(entry);
  }
  // The path under `folder` that the game would open for `name`: each part an existing entry
  // that matches it, else the part as given.
  resolve(folder, name) {
    let at = folder;
    for (const part of name.split('/')) {
      const group = this.listing(at).get(FolderIndex.group(part)) || [];
      const hit = group.includes(part) ? part : group.find((e) => sameName(e, part));
      at += '/' + (hit || part);
    }
    return at;
  }
  // Writes the file at `path` (below `folder`, as resolve gave it), making the folders it lacks.
  writeFile(folder, path, bytes) {
    let at = folder;
    const parts = path.slice(folder.length + 1).split('/');
    for (let i = 0; i < parts.length - 1; ++i) {
      const next = at + '/' + parts[i];
      if (!exists(next)) {
        M.FS.mkdir(next);
        this.added(at, parts[i]);
      }
      at = next;
    }
    M.FS.writeFile(path, bytes);
    this.added(at, parts[parts.length - 1]);
  }
}

// A few fetches at a time: a browser refuses thousands of requests started at once.
const FETCHES_IN_FLIGHT = 6;
// What the page installed from the site: the digest of each content file as the manifest gave
// it, so that a later visit fetches and writes only what changed. A file not written again keeps
// its time stamp, and IndexedDB gets only what did change.
const INSTALLED = '/quib/config/quibgame-installed.json';
const DIGEST = /^[0-9a-f]{64}$/;
const own = (object, key) => (Object.prototype.hasOwnProperty.call(object, key) ? object[key] : undefined);

// The manifest's digests (name -> SHA-256); a manifest without them, or with a damaged entry,
// has that file fetched as before.
function manifestDigests(manifest) {
  const digests = new Map();
  const given = manifest.sha256;
  if (!given || typeof given !== 'object' || Array.isArray(given)) return digests;
  for (const name of Object.keys(given))
    if (typeof given[name] === 'string' && DIGEST.test(given[name])) digests.set(name, given[name]);
  return digests;
}

function readInstalledRecord() {
  try {
    const v = JSON.parse(M.FS.readFile(INSTALLED, { encoding: 'utf8' }));
    if (v && typeof v === 'object') return v;
  } catch (e) { /* none yet, or damaged: everything is fetched */ }
  return {};
}

function readInstalled() {
  const v = readInstalledRecord();
  if (v.sha256 && typeof v.sha256 === 'object' && !Array.isArray(v.sha256)) return v.sha256;
  return {};
}

// The content files the last start installed (also those without a digest), so that the next one
// can remove what the site dropped. A record from before this list has the files with digests.
function readInstalledContent() {
  const v = readInstalledRecord();
  const names = new Set(Object.keys(readInstalled()));
  if (Array.isArray(v.content)) for (const n of v.content) if (typeof n === 'string') names.add(n);
  return [...names];
}

// Written only when it says something new, so an unchanged visit writes nothing.
function writeInstalled(digests, content = readInstalledContent()) {
  const record = { sha256: Object.fromEntries([...digests].sort()) };
  if (content.length) record.content = [...content].sort();
  const text = JSON.stringify(record);
  let old = null;
  try { old = M.FS.readFile(INSTALLED, { encoding: 'utf8' }); } catch (e) { /* none yet */ }
  if (old === text || (old === null && digests.size === 0)) return;
  M.FS.writeFile(INSTALLED, text);
}

// The text for a data file the server does not give: the file as the site names it, and why.
function dataFileFailed(name, why) {
  return $('pageTexts').dataset.dataFileFailed.replace(/%([12])/g, (m, n) => (n === '1' ? 'data/' + name : why));
}

// A data file's bytes. A network failure or a busy server (5xx, 408, 429) is tried once more;
// anything else stops the start, naming the file.
async function fetchDataFile(name) {
  const url = 'data/' + name.split('/').map(encodeURIComponent).join('/');
  let why = '';
  for (let attempt = 0; attempt < 2; ++attempt) {
    if (attempt) await new Promise((r) => setTimeout(r, 400));
    try {
      const r = await fetch(url, { cache: 'no-cache' });
      if (r.ok) return new Uint8Array(await r.arrayBuffer());
      why = 'HTTP ' + r.status;
      if (!(r.status >= 500 || r.status === 408 || r.status === 429)) break;
    } catch (e) {
      why = pageText('networkFailed');
    }
  }
  throw new Error(dataFileFailed(name, why));
}

// work(item) for every item, at most `limit` at a time; after a failure no new one starts, and
// the first failure is thrown once those under way have ended.
async function eachLimited(items, limit, work) {
  let next = 0;
  let failure = null;
  const worker = async () => {
    while (next < items.length && !failure) {
      const item = items[next++];
      try {
        await work(item);
      } catch (e) {
        failure = failure || e;
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, worker));
  if (failure) throw failure;
}

// The site's data folder into the persistent one: content at every start (only what changed
// when the manifest has digests), the files the game writes (saves, high scores) only when the
// player has none yet.
async function installData() {
  let manifest;
  try {
    // A fetch that gets no answer says so in the browser's language: the page says it in its own.
    const r = await fetch('data/manifest.json', { cache: 'no-cache' })
      .catch(() => { throw new Error(pageText('networkFailed')); });
    if (!r.ok) throw new Error('HTTP ' + r.status);
    manifest = await r.json();
  } catch (e) {
    // Without the site's list (no network and no service worker, or a server fault) a browser
    // that installed the site before plays on with what it keeps, and says so.
    if (!exists(INSTALLED)) throw new Error(pageText('manifestUnreadable', e.message));
    siteFiles = Object.keys(readInstalled());
    startNotes.push(pageText('storedData', e.message));
    return;
  }
  if (!manifest || typeof manifest !== 'object' || Array.isArray(manifest))
    throw new Error(pageText('manifestNoObject'));
  // Files the game itself writes (saves, the save store's temporary files, high scores): a
  // site's copy only seeds them, whatever list of the manifest names them, so a player's saves
  // and high scores are never replaced by the site's. A name with one of them as its folder
  // (QuibGame.Sav/x) would turn that file into a folder, and every save would fail: ignored.
  const gameFiles = M.gameFiles();
  const gameFile = (name) => !name.includes('/') && gameFiles.some((g) => sameName(g, name));
  const underGameFile = (name) => name.includes('/') && gameFiles.some((g) => sameName(g, name.split('/')[0]));
  const usable = (name) => {
    if (!underGameFile(name)) return true;
    console.warn('data/manifest.json: ignored, a file of the game\'s own is no folder:', name);
    return false;
  };
  const content = manifestNames(manifest, 'content').filter(usable);
  const seed = manifestNames(manifest, 'seed').filter(usable);
  siteFiles = content;
  const digests = manifestDigests(manifest);

  const folders = new FolderIndex();
  const target = (name) => folders.resolve('/quib/data', name);
  const installed = readInstalled();
  const kept = new Map();   // content files in place with the digest the site gives
  const fetchContent = [];
  for (const name of content) {
    if (gameFile(name)) continue;   // seeded below
    const digest = digests.get(name);
    if (digest && own(installed, name) === digest && exists(target(name)))
      kept.set(name, digest);
    else
      fetchContent.push(name);
  }
  // The content files the site no longer has, where the data folder keeps them, removed (never
  // one the game writes, nor one a new name of the site still matches).
  const before = readInstalledContent();
  const wanted = new Set([...content, ...seed].map(target));
  let dropped = false;
  for (const name of before) {
    if (gameFile(name) || underGameFile(name)) continue;
    const path = target(name);
    if (wanted.has(path)) continue;
    try {
      if (!M.FS.isFile(M.FS.stat(path).mode)) continue;
      M.FS.unlink(path);
      dropped = true;
    } catch (e) { continue; /* not there */ }
    removeEmptyFolders(path);
  }
  // An interrupted start must not leave a digest for a file it was replacing.
  const contentFiles = content.filter((name) => !gameFile(name));
  if (fetchContent.length || dropped) writeInstalled(kept, [...new Set([...before, ...contentFiles])]);

  const write = async (name, seeding) => {
    const bytes = await fetchDataFile(name);
    // A seed that another name of it brought meanwhile stays as it came.
    if (!seeding || !exists(target(name))) folders.writeFile('/quib/data', target(name), bytes);
  };
  await eachLimited(fetchContent, FETCHES_IN_FLIGHT, async (name) => {
    await write(name);
    if (digests.has(name)) {
      kept.set(name, digests.get(name));
      fetchedFiles.push([name, digests.get(name), target(name)]);
    }
  });
  // Each seed once, and only where the player has no such file.
  const seeds = [...new Set([...content.filter(gameFile), ...seed])];
  await eachLimited(seeds, FETCHES_IN_FLIGHT, async (name) => {
    if (!exists(target(name))) await write(name, true);
  });
  writeInstalled(kept, contentFiles);
}

// The folders of a removed file's path that are empty now, up to the data folder.
function removeEmptyFolders(path) {
  for (let at = path.slice(0, path.lastIndexOf('/')); at.startsWith('/quib/data/'); at = at.slice(0, at.lastIndexOf('/'))) {
    try {
      if (M.FS.readdir(at).some((e) => e !== '.' && e !== '..')) return;
      M.FS.rmdir(at);
    } catch (e) {
      return;
    }
  }
}

// ---------- leaving the page ----------

// The answers counted when the game was last saved or loaded: leaving the page after more of
// them throws the game away since then, so the browser asks first (the desktop's "Beenden" asks
// too). An ended run has nothing to lose.
let answeredAtSave = 0;
function gameSaved() { answeredAtSave = quib.answered; }
window.addEventListener('beforeunload', (e) => {
  if (quib.ended || quib.answered === answeredAtSave) return;
  e.preventDefault();
  e.returnValue = '';
});

// ---------- offline ----------

// What the player is told once the game has started (tellStartNotes).
const startNotes = [];
// The content files this start fetched: name, digest, where the data folder has them.
const fetchedFiles = [];

// The kind of picture the bytes start like, as a type for the browser; '' for anything else.
function pictureType(bytes) {
  const starts = (...head) => head.every((b, i) => bytes[i] === b);
  if (starts(0x42, 0x4d)) return 'image/bmp';
  if (starts(0x47, 0x49, 0x46, 0x38)) return 'image/gif';
  if (starts(0x89, 0x50, 0x4e, 0x47)) return 'image/png';
  if (starts(0xff, 0xd8, 0xff)) return 'image/jpeg';
  return '';
}

// The site's pictures this start fetched, into the service worker's cache under the key it looks
// them up by (the URL with the digest, see sw.js): the page shows them by their URLs, also
// without network. Read back from the data folder, so that nothing is fetched twice; the other
// data files the game reads from the data folder itself.
async function cachePictures(scope) {
  const cache = await caches.open('quibgame ' + scope);
  // The copies kept before, by URL: listed once, not once per picture.
  const before = new Map();
  for (const request of await cache.keys()) {
    const url = request.url.split('?')[0];
    before.set(url, [...(before.get(url) || []), request]);
  }
  await eachLimited(fetchedFiles.splice(0), FETCHES_IN_FLIGHT, async ([name, digest, path]) => {
    let bytes;
    try { bytes = M.FS.readFile(path); } catch (e) { return; }
    const type = pictureType(bytes);
    if (!type) return;
    const url = new URL('data/' + name.split('/').map(encodeURIComponent).join('/'), scope).href;
    for (const old of before.get(url) || []) await cache.delete(old);
    await cache.put(url + '?sha256=' + digest, new Response(bytes, { headers: { 'Content-Type': type } }));
  });
}

const WORKER_WAIT_MS = 30000;

// The service worker keeps the player and the site's data for visits without network (sw.js);
// registered once the game has started, so that it does not compete with the start. Resolves
// when it is at work, with whether this visit took a new version of the player.
function keepOffline() {
  if (!('serviceWorker' in navigator)) return Promise.resolve(false);
  // A worker that never gets to work (its cache refused) or never answers: no update to tell.
  const given = new Promise((resolve) => setTimeout(() => resolve(false), WORKER_WAIT_MS));
  return Promise.race([given, navigator.serviceWorker.register('sw.js', { scope: './' })
    .then(() => navigator.serviceWorker.ready)
    .then(async (registration) => {
      await cachePictures(registration.scope);
      return registration;
    })
    .then((registration) => new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = (e) => resolve(e.data === true);
      registration.active.postMessage('updated?', [channel.port2]);
    }))
    .catch((e) => {
      // A browser that refuses it (private mode, settings) plays as without one.
      console.warn('QuibGame service worker:', e);
      return false;
    })]);
}

// The notes of this start, each once, after the start window is up (message boxes queue up);
// quib.worker settles when the service worker is at work.
async function tellStartNotes() {
  quib.worker = keepOffline();
  for (const note of startNotes.splice(0)) messageBox(note, pageText('noteTitle'), 1, false);
  quib.kept.then((refused) => { if (refused) messageBox(pageText('persistRefused'), pageText('noteTitle'), 1, false); });
  if (await quib.worker) messageBox(pageText('updated'), pageText('noteTitle'), 1, false);
}

// ---------- pictures ----------

// The site's data files as the manifest names them (set by installData).
let siteFiles = [];
const PICTURE_KINDS = new Set(['BMP', 'GIF', 'PNG', 'JPEG']);
// The picture at `path` in the data folder as the site's own URL under data/: the page's
// Content-Security-Policy (img-src 'self') refuses blob: and data: URLs. Each site file in the
// data folder holds the site's bytes (installData writes them), so the site's URL shows the same
// picture, from the browser's cache after that fetch. `kind` is what the host found the file to
// be; a file that is no picture, or none of the site's (left from an earlier site), is not shown.
function pictureUrl(path, kind) {
  const prefix = '/quib/data/';
  if (!path || !PICTURE_KINDS.has(kind) || !path.startsWith(prefix) || !exists(path)) return '';
  const parts = path.slice(prefix.length).split('/').filter((p) => p !== '.');
  // Mostly the name as the site has it; else the data folder kept the letter case of an earlier
  // site's name, and the URL takes the site's.
  const name = siteFiles.includes(parts.join('/')) ? parts.join('/') : siteFiles.find((n) => {
    const ns = n.split('/');
    return ns.length === parts.length && ns.every((p, i) => sameName(p, parts[i]));
  });
  return name ? 'data/' + name.split('/').map(encodeURIComponent).join('/') : '';
}
