// Sites for the tests and benchmarks of the page's start (sites.mjs, bench_sites.mjs): made with
// the level tool from a data folder, served on 127.0.0.1 with a log of the requests and faults
// on demand, and a count of what the page writes to IndexedDB.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import { execFileSync } from 'node:child_process';

// The web player of a built site: its files without the data folder and publish's record.
export function playerOf(site, into) {
  fs.cpSync(site, into, {
    recursive: true,
    filter: (src) => {
      const rel = path.relative(site, src);
      return rel !== 'data' && rel !== '.quibgame-published';
    },
  });
  return into;
}

export function publish(levelTool, data, site, player) {
  execFileSync(levelTool, ['publish', data, '-o', site, '--player', player], { stdio: ['ignore', 'ignore', 'pipe'] });
}

// A data folder: a copy of `from` with `count` small pictures added to its picture folder.
export function dataWithPictures(from, into, count) {
  fs.cpSync(from, into, { recursive: true });
  const pics = path.join(into, 'QuibPics');
  fs.mkdirSync(pics, { recursive: true });
  for (let i = 0; i < count; ++i)
    fs.writeFileSync(path.join(pics, `x${String(i).padStart(4, '0')}.gif`), `GIF89a small picture ${i}`);
  return into;
}

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.css': 'text/css', '.json': 'application/json', '.png': 'image/png', '.bmp': 'image/bmp', '.gif': 'image/gif' };

// Serves `root` (changeable: server.root). Every request is logged (server.requests, URL paths);
// server.faults maps a URL path to the answers its next requests get, one each, before the file:
// an HTTP status, or 'cut' (the connection is cut in the middle of the body). While server.down
// is set every connection is cut before an answer, as with no network.
export async function serve(root) {
  const server = { root, requests: [], faults: new Map(), down: false };
  const http_ = http.createServer((req, res) => {
    if (server.down) { req.socket.destroy(); return; }
    const url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    server.requests.push(url);
    const fault = server.faults.get(url);
    if (fault && fault.length) {
      const what = fault.shift();
      if (what === 'cut') {
        // Cut in the middle of the body: the browser has its answer and cannot ask again itself.
        res.writeHead(200, { 'Content-Length': 100000 });
        res.write(Buffer.alloc(1000));
        setTimeout(() => req.socket.destroy(), 50);
      } else {
        res.writeHead(what).end();
      }
      return;
    }
    const top = path.resolve(server.root);
    let file = path.join(top, url);
    if (!file.startsWith(top)) { res.writeHead(403).end(); return; }
    if (url.endsWith('/')) file = path.join(file, 'index.html');
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) { res.writeHead(404).end(); return; }
      res.writeHead(200, { 'Content-Type': types[path.extname(file).toLowerCase()] || 'application/octet-stream',
        'Content-Length': st.size });
      fs.createReadStream(file).pipe(res);
    });
  });
  await new Promise((r) => http_.listen(0, '127.0.0.1', r));
  server.base = `http://127.0.0.1:${http_.address().port}/`;
  server.close = () => { http_.closeAllConnections(); http_.close(); };
  return server;
}

// Run in the page before its scripts: each record IndexedDB is given, as [key, bytes].
export function countIndexedDbPuts() {
  const put = IDBObjectStore.prototype.put;
  window.idbPuts = [];
  IDBObjectStore.prototype.put = function (value, key) {
    const contents = value && value.contents;
    window.idbPuts.push([String(key), contents && contents.byteLength ? contents.byteLength : 0]);
    return put.apply(this, arguments);
  };
}

// Run in the page before its scripts: the most data files the page has under way at once, from
// the request until its bytes are read (window.fetchesMost).
export function countFetchesInFlight() {
  const fetch = window.fetch;
  window.fetchesNow = 0;
  window.fetchesMost = 0;
  window.fetch = function (resource, options) {
    const url = String(resource);
    if (!url.startsWith('data/') || url === 'data/manifest.json') return fetch.call(this, resource, options);
    window.fetchesMost = Math.max(window.fetchesMost, ++window.fetchesNow);
    let open = true;
    const done = () => { if (open) { open = false; --window.fetchesNow; } };
    return fetch.call(this, resource, options).then((r) => {
      if (!r.ok) { done(); return r; }
      const read = r.arrayBuffer.bind(r);
      r.arrayBuffer = () => read().finally(done);
      return r;
    }, (e) => { done(); throw e; });
  };
}

// A visit in `context`: navigation until the start window is up (or the start failed). Returns
// the time to it (ms since navigation), what the loading line says when the start failed, the
// data files requested, the most under way at once, and IndexedDB's writes until then, with what
// the start left for it.
export async function visit(context, server, timeout = 120000) {
  const page = await context.newPage();
  await page.evaluateOnNewDocument(countIndexedDbPuts);
  await page.evaluateOnNewDocument(countFetchesInFlight);
  const from = server.requests.length;
  await page.goto(server.base, { waitUntil: 'load', timeout });
  const r = await page.evaluate(async () => {
    try {
      await window.quib.ready;
      const ms = performance.now();
      // What the start left for IndexedDB, written now rather than at the next tick; and the
      // service worker at work, so that what it fetches is not taken for the next visit's.
      await persist();
      await window.quib.worker;
      return { ms, failed: '' };
    } catch (e) {
      return { ms: performance.now(), failed: document.getElementById('loading').textContent };
    }
  });
  r.puts = await page.evaluate(() => window.idbPuts);
  r.fetchesMost = await page.evaluate(() => window.fetchesMost);
  r.data = server.requests.slice(from).filter((u) => u.startsWith('/data/'));
  r.page = page;
  return r;
}

// What the site tests start from: their arguments (SITE QUIBGAME_LEVEL DATA_FOLDER; wrong usage
// ends with 2), and in a fresh temporary folder the built site's player, a copy of the data
// folder (which a test may change and publish again) and the demo published from it.
export function demoSite(test) {
  const [site, levelTool, dataFolder] = process.argv.slice(2);
  if (!site || !levelTool || !dataFolder) {
    console.error(`usage: node ${test}.mjs SITE QUIBGAME_LEVEL DATA_FOLDER`);
    process.exit(2);
  }
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), `quib-${test}-`));
  const player = playerOf(site, path.join(tmp, 'player'));
  const data = path.join(tmp, 'data');
  fs.cpSync(dataFolder, data, { recursive: true });
  const demo = path.join(tmp, 'demo');
  publish(levelTool, data, demo, player);
  return { site, levelTool, dataFolder, tmp, player, data, demo };
}
