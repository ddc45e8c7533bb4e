// The web player's start in headless Chromium, for scripts/bench, against a bare page on the same
// server (bare.html: nothing but the start window's picture, the same file the player shows):
//   picture: navigation to the start window's picture on screen, read for both pages the same
//            way, from the paint of the picture as the browser reports it (largest-contentful-
//            paint of the img);
//   usable:  navigation to a usable start window: its choices and OK shown, which the page does
//            only with the engine up and the data installed, so that OK answers at once. Its floor
//            is the bare picture plus the start window's timer (the choices are due after its
//            third tick even with everything loaded beforehand).
// For reference, a third page: the bare page kept by a service worker of its own that answers its
// page and picture from its cache (kept/): what any page pays that starts without the network.
// A first visit is a fresh browser context (no cache, no IndexedDB); the repeat visit loads the
// page again in that context, once the first has its service worker at work. The server answers as a static host does: Last-Modified, and 304
// to a request that names it.
//   node bench_start.mjs SITE RUNS   prints one JSON line with the medians in ms.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import puppeteer from 'puppeteer-core';

const [site, runsArg] = process.argv.slice(2);
const runs = Number(runsArg || 11);
const root = path.resolve(site);
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.css': 'text/css', '.json': 'application/json', '.png': 'image/png', '.bmp': 'image/bmp', '.gif': 'image/gif' };

// The picture the start window shows, as the built page names it.
const pageHtml = fs.readFileSync(path.join(root, 'index.html'), 'utf8');
const splash = /<img[^>]*id="imgIntro"[^>]*>/.exec(pageHtml)?.[0].match(/src="([^"]+)"/)?.[1];
if (!splash) { console.error('bench_start: no start picture (img#imgIntro) in ' + root + '/index.html'); process.exit(1); }
const bare = `<!DOCTYPE html>\n<html lang="de"><head><meta charset="utf-8"><title>QuibGame</title></head>\n` +
  `<body style="margin:0;background:#3a6ea5"><img src="${splash}" alt="Titelbild" width="513" height="323"></body></html>\n`;

const keptFiles = {
  '/kept/': [types['.html'], bare.replace('</head>', '<script src="kept.js" defer></script></head>')],
  // Settles once the worker answers this page's requests.
  '/kept/kept.js': [types['.js'], `window.kept = navigator.serviceWorker.register('kept-sw.js')
  .then(() => navigator.serviceWorker.ready)
  .then(() => navigator.serviceWorker.controller || new Promise((r) =>
    navigator.serviceWorker.addEventListener('controllerchange', r, { once: true })));\n`],
  '/kept/kept-sw.js': [types['.js'], `self.addEventListener('install', (e) => e.waitUntil(caches.open('kept')
  .then((c) => c.addAll(['./', ${JSON.stringify(splash)}])).then(() => self.skipWaiting())));
self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));
self.addEventListener('fetch', (e) => e.respondWith(caches.open('kept').then((c) => c.match(e.request))
  .then((r) => r || fetch(e.request))));\n`],
};

const server = http.createServer((req, res) => {
  let url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  if (url === '/bare.html') {
    res.writeHead(200, { 'Content-Type': types['.html'] }).end(bare);
    return;
  }
  if (keptFiles[url]) {
    res.writeHead(200, { 'Content-Type': keptFiles[url][0] }).end(keptFiles[url][1]);
    return;
  }
  // The kept page's picture is the site's.
  if (url.startsWith('/kept/')) url = url.slice('/kept'.length);
  const file = path.join(root, url.endsWith('/') ? url + 'index.html' : url);
  if (!file.startsWith(root)) { res.writeHead(403).end(); return; }
  fs.stat(file, (err, st) => {
    if (err || !st.isFile()) { res.writeHead(404).end(); return; }
    const modified = new Date(Math.floor(st.mtimeMs / 1000) * 1000);
    const since = Date.parse(req.headers['if-modified-since'] || '');
    if (!Number.isNaN(since) && since >= modified.getTime()) { res.writeHead(304).end(); return; }
    fs.readFile(file, (err2, body) => {
      if (err2) { res.writeHead(404).end(); return; }
      res.writeHead(200, { 'Content-Type': types[path.extname(file).toLowerCase()] || 'application/octet-stream',
        'Last-Modified': modified.toUTCString() });
      res.end(body);
    });
  });
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}/`;

// Installed before any of the page's own scripts: the picture's paint and the moment OK shows.
function watch() {
  const seen = { picture: 0, usable: 0 };
  window.__startTimes = seen;
  new PerformanceObserver((list) => {
    for (const e of list.getEntries())
      if (e.element && e.element.tagName === 'IMG' && !seen.picture) seen.picture = e.renderTime || e.loadTime;
  }).observe({ type: 'largest-contentful-paint', buffered: true });
  const shown = (el) => el && !el.closest('[hidden]') && el.getClientRects().length > 0;
  new MutationObserver(() => {
    if (!seen.usable && shown(document.getElementById('introOK'))) seen.usable = performance.now();
  }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['hidden'] });
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quib-bench-start-'));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, userDataDir: profile,
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run'],
  defaultViewport: { width: 1024, height: 768 },
});
const SETTLE_MS = 1500;
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

async function visit(page, url, which) {
  const game = which === 'game';
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction((game) => window.__startTimes.picture > 0 && (!game || window.__startTimes.usable > 0),
    { timeout: 30000 }, game);
  const times = await page.evaluate(() => ({ ...window.__startTimes }));
  if (game) {
    await page.evaluate(() => window.quib.ready);
    const t = await page.evaluate(() => window.quib.host.introTexts());
    times.timer = t.revealTick * t.tickMs;
    // A repeat visit comes after a visit that got as far as a player's does: the service worker
    // at work and the player kept.
    await page.evaluate(() => window.quib.worker);
  } else if (which === 'kept') {
    await page.evaluate(() => window.kept);
  }
  return times;
}

const rows = {};
for (const kind of ['first', 'repeat']) rows[kind] = { game: [], bare: [], kept: [], usable: [], timer: 0 };
try {
  for (let i = 0; i < runs; ++i) {
    // The pages in turns, each in a context of its own, so that load on the machine falls on
    // them alike.
    for (const which of ['game', 'bare', 'kept']) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      // A new window of the browser loads the browser's own pages for it (its address bar's
      // lists) for about a second: measured before that has settled, either page's start
      // measures the browser's work as much as its own, the lighter page most.
      await new Promise((r) => setTimeout(r, SETTLE_MS));
      await page.evaluateOnNewDocument(watch);
      const url = base + { game: '', bare: 'bare.html', kept: 'kept/' }[which];
      for (const kind of ['first', 'repeat']) {
        const t = await visit(page, url, which);
        rows[kind][which].push(t.picture);
        if (which === 'game') {
          rows[kind].usable.push(t.usable);
          rows[kind].timer = t.timer;
        }
      }
      await context.close();
    }
  }
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
const out = { picture: splash };
for (const kind of ['first', 'repeat']) {
  const r = rows[kind];
  out[kind] = { picture_ms: median(r.game), bare_picture_ms: median(r.bare), kept_picture_ms: median(r.kept),
    usable_ms: median(r.usable), timer_ms: r.timer };
}
console.log(JSON.stringify(out));
