// The web player's storage: the data folder kept in IndexedDB (written back after each change),
// one page at a time owning it, the site's data installed into it at start, and pictures of the
// data folder as the site's URLs the page can show. Apart from the desk so that what touches the
// player's saved files stands in one place.
'use strict';

// ---------- persistence ----------

let syncChain = Promise.resolve();
let syncFailed = false;
// Writes the file system's changes to IndexedDB, one sync after the other.
function persist() {
  syncChain = syncChain.then(() => new Promise((resolve) => {
    M.FS.syncfs(false, (err) => {
      if (err) {
        console.error('IndexedDB:', err);
        // Said once: what the player saves from now on lives only until the page is closed.
        if (!syncFailed) {
          syncFailed = true;
          messageBox(pageText('storeFailed', err.message || err), pageText('fileErrorTitle'), 2, false);
        }
      }
      resolve();
    });
  }));
  return syncChain;
}

// One page at a time owns the saved data: each page writes its whole copy of the data folder back
// to IndexedDB, so a second page of the game in the same browser would delete a save the first
// one made (not in its copy) and undo its counters. The owner holds a Web Lock until its run ends.
let releaseData = () => {};
async function claimData() {
  // Web Locks exist on https and on this computer's own addresses; elsewhere nothing guards it.
  if (!navigator.locks) return true;
  const attempt = () => new Promise((resolve) => {
    navigator.locks.request('quibgame-data', { ifAvailable: true }, (lock) => {
      resolve(!!lock);
      if (lock) return new Promise((release) => { releaseData = release; });
      return undefined;
    });
  });
  // On a reload the page before may let go of it a moment after this one asks.
  for (let i = 0; i < 8; ++i) {
    if (await attempt()) return true;
    await new Promise((r) => setTimeout(r, 250));
  }
  return false;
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

// The path under `folder` that the game would open for `name`: each part an existing entry that
// matches it, else the part as given.
function resolveFolded(folder, name) {
  let at = folder;
  for (const part of name.split('/')) {
    let entries = [];
    try { entries = M.FS.readdir(at); } catch (e) { /* not there yet */ }
    const hit = entries.find((e) => e !== '.' && e !== '..' && sameName(e, part));
    at += '/' + (hit || part);
  }
  return at;
}

// The site's data folder into the persistent one: content at every start, the files the game
// writes (saves, high scores) only when the player has none yet.
async function installData() {
  let manifest;
  try {
    const r = await fetch('data/manifest.json', { cache: 'no-cache' });
    if (!r.ok) throw new Error('HTTP ' + r.status);
    manifest = await r.json();
  } catch (e) {
    throw new Error(pageText('manifestUnreadable', e.message));
  }
  if (!manifest || typeof manifest !== 'object' || Array.isArray(manifest))
    throw new Error(pageText('manifestNoObject'));
  const content = manifestNames(manifest, 'content');
  const seed = manifestNames(manifest, 'seed');
  siteFiles = content;
  // Files the game itself writes (saves, the save store's temporary files, high scores): a
  // site's copy only seeds them, whatever list of the manifest names them, so a player's saves
  // and high scores are never replaced by the site's.
  const gameFiles = M.gameFiles();
  const gameFile = (name) => !name.includes('/') && gameFiles.some((g) => sameName(g, name));
  const write = async (name, always) => {
    const target = resolveFolded('/quib/data', name);
    if (!always && exists(target)) return;
    const r = await fetch('data/' + name.split('/').map(encodeURIComponent).join('/'), { cache: 'no-cache' });
    if (!r.ok) throw new Error('data/' + name + ': HTTP ' + r.status);
    const bytes = new Uint8Array(await r.arrayBuffer());
    mkdirs(target.slice(0, target.lastIndexOf('/')));
    M.FS.writeFile(target, bytes);
  };
  await Promise.all(content.map((n) => write(n, !gameFile(n))));
  await Promise.all(seed.map((n) => write(n, false)));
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
