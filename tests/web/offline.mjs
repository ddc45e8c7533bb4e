// The web game without network, in headless Chromium: after a first visit the service worker
// keeps the player and the site's data, so a visit with the server gone starts, plays an answer
// and saves, and the save is there at the next visit without network; the web app manifest is
// valid and its icons load; a republished site with one data file changed replaces the kept copy
// on the next visit with network; a new player is fetched at the next start and taken and told
// once at the start after; a site whose data/manifest.json cannot be fetched starts from
// the data the browser installed before, with a note.
//   node offline.mjs SITE QUIBGAME_LEVEL DATA_FOLDER
// SITE: a built site (its player files are published anew with the demo).
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import { checks, launchChromium } from './testlib.mjs';
import { playerOf, publish, serve, visit, demoSite } from './sites_lib.mjs';

const { check, same, stopped, exit } = checks();

const { site, levelTool, dataFolder, tmp, player, data, demo } = demoSite('offline');

const server = await serve(demo);
const browser = await launchChromium('quib-chromium-');

const PLAYER = 'Offline-Spieler';
const SAVE = 'Ohne Netz';

// What the modal box says, closed with its first button; '' when none is open.
async function closeBox(page) {
  if (await page.evaluate(() => document.getElementById('modalLayer').hidden)) return '';
  const text = await page.$eval('#msgText', (e) => e.textContent);
  const closed = await page.evaluate(() => window.quib.boxesClosed);
  await page.click('#msgButtons button');
  await page.waitForFunction((n) => window.quib.boxesClosed > n, {}, closed);
  return text;
}
// The notes of a start, each closed: they show once the start window is up.
async function startNotes(page) {
  await page.waitForSelector('#introOK', { visible: true, timeout: 30000 });
  await page.evaluate(() => window.quib.worker);
  const notes = [];
  for (let text; (text = await closeBox(page));) notes.push(text);
  return notes;
}
// The saves the start window's "load" lists.
async function savesListed(page) {
  await page.click('#introOptions label:nth-child(3) input');
  await page.click('#introOK');
  await page.waitForSelector('#frmSAV', { visible: true });
  await page.evaluate(() => window.quib.idle());
  return page.$$eval('#lstSAV [role=option]', (os) => os.map((o) => o.textContent));
}
// What the browser's cache keeps for the site, by URL path (data files with their digests): the
// data cache and the player's sets.
const cacheKeys = (page) => page.evaluate(async () => {
  const scope = new URL('./', location.href).href;
  const names = (await caches.keys()).filter((n) => n === 'quibgame ' + scope ||
    (n.startsWith('quibgame player ') && n.endsWith(' ' + scope)));
  const keys = [];
  for (const name of names) keys.push(...(await (await caches.open(name)).keys()).map((r) => r.url.slice(scope.length)));
  return keys;
});
// How many complete player's sets the browser keeps for the site: a second one is a newer version
// the worker fetched beside the one in use.
const completeSets = async (page) => page.evaluate(async () => {
  const scope = new URL('./', location.href).href;
  let complete = 0;
  for (const name of await caches.keys()) {
    if (name.startsWith('quibgame player ') && name.endsWith(' ' + scope) &&
        await (await caches.open(name)).match(scope + 'quibgame-complete')) ++complete;
  }
  return complete;
});
// Waits until a newer player's set is complete, at most 15 s; whether it is.
const newerPlayerKept = async (page) => {
  for (let i = 0; i < 150; ++i) {
    if ((await completeSets(page)) >= 2) return true;
    await new Promise((r) => setTimeout(r, 100));
  }
  return false;
};

try {
  // ---- first visit: the worker keeps the player and the data ----
  const context = await browser.createBrowserContext();
  const first = await visit(context, server);
  check(!first.failed, `first visit starts ${first.failed}`);
  const kept = await cacheKeys(first.page);
  const playerFiles = fs.readdirSync(player).filter((f) => f !== 'sw.js');
  same(playerFiles.filter((f) => !kept.includes(f)), [], 'first visit: every player file kept');
  check(kept.includes('') && kept.includes('data/manifest.json'), 'first visit: the page and data/manifest.json kept');
  // The pictures the page shows by URL, kept under their digests; no other data file.
  const siteManifest = JSON.parse(fs.readFileSync(path.join(demo, 'data', 'manifest.json'), 'utf8'));
  const pictures = siteManifest.content.filter((n) => /\.(bmp|gif|png|jpe?g)$/i.test(n));
  check(pictures.length > 0, `the demo has pictures (${pictures.length})`);
  same(kept.filter((k) => k.startsWith('data/') && k !== 'data/manifest.json').sort(),
    pictures.map((n) => `data/${n.split('/').map(encodeURIComponent).join('/')}?sha256=${siteManifest.sha256[n]}`).sort(),
    'first visit: the pictures kept by their digests, nothing else of the data');

  // ---- the web app manifest ----
  const app = await first.page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    if (!link) return { error: 'no link' };
    const r = await fetch(link.href);
    let json;
    try { json = JSON.parse(await r.text()); } catch (e) { return { error: String(e) }; }
    const icons = await Promise.all((json.icons || []).map((icon) => new Promise((resolve) => {
      const img = new Image();
      img.onload = () => resolve([icon.sizes, icon.type, `${img.naturalWidth}x${img.naturalHeight}`]);
      img.onerror = () => resolve([icon.sizes, icon.type, 'fails']);
      img.src = new URL(icon.src, link.href).href;
    })));
    return { type: r.headers.get('Content-Type'), json, icons };
  });
  check(!app.error, `the page links a web app manifest that is JSON ${app.error || ''}`);
  if (!app.error) {
    const m = app.json;
    same([m.name, m.start_url, m.display], ['QuibGame', '.', 'standalone'], 'manifest: name, start URL, display');
    check(typeof m.short_name === 'string' && m.short_name.length > 0 && m.short_name.length <= 12, `manifest: a short name "${m.short_name}"`);
    const colour = /^#[0-9a-f]{6}$/i;
    check(colour.test(m.theme_color) && colour.test(m.background_color), `manifest: colours ${m.theme_color} ${m.background_color}`);
    same(app.icons, [['192x192', 'image/png', '192x192'], ['512x512', 'image/png', '512x512']], 'manifest: the icons load at their sizes');
  }
  await first.page.close();

  // ---- without network: the game starts, plays, saves; the save is there next time ----
  server.down = true;
  const page = await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  await page.goto(server.base, { waitUntil: 'load' });
  const failed = await page.evaluate(() => window.quib.ready.then(() => '', () => document.getElementById('loading').textContent));
  same(failed, '', 'without network the game starts');
  same(await startNotes(page), [], 'without network: no note (the site\'s list is kept)');
  await page.click('#introOptions label:nth-child(2) input');
  await page.click('#introOK');
  await page.waitForSelector('#frmDaten', { visible: true });
  await page.type('#txtName', PLAYER);
  await page.click('#datenOK');
  await page.waitForSelector('#frmMain', { visible: true });
  // An answer, and whatever boxes it brings closed.
  const answered = await page.evaluate(() => window.quib.answered);
  await page.click('#answers label:nth-child(1) input');
  await page.click('#cmdAntworten');
  await page.waitForFunction((n) => window.quib.answered > n || !document.getElementById('modalLayer').hidden, {}, answered);
  while (await closeBox(page)) await page.waitForFunction((n) => window.quib.answered > n || !document.getElementById('modalLayer').hidden, {}, answered);
  check(await page.evaluate((n) => window.quib.answered > n, answered), 'without network: an answer played');
  // The pictures show by their URLs without network.
  const shown = await page.evaluate((names) => Promise.all(names.map((n) => new Promise((resolve) => {
    const img = new Image();
    img.onload = () => resolve(img.naturalWidth > 0 ? '' : n);
    img.onerror = () => resolve(n);
    img.src = 'data/' + n.split('/').map(encodeURIComponent).join('/');
  }))), pictures);
  same(shown.filter(Boolean), [], 'without network: every picture of the site shows');
  await page.keyboard.press('F5');
  await page.waitForSelector('#frmSAV', { visible: true });
  await page.evaluate(() => window.quib.idle());
  await page.type('#txtSAV', SAVE);
  await page.keyboard.press('Enter');
  await page.waitForFunction((name) => [...document.querySelectorAll('#lstSAV [role=option]')].some((o) => o.textContent === name), {}, SAVE);
  await page.evaluate(() => window.quib.idle());
  await page.close();

  const again = await context.newPage();
  await again.goto(server.base, { waitUntil: 'load' });
  same(await again.evaluate(() => window.quib.ready.then(() => '', () => document.getElementById('loading').textContent)), '',
    'a second visit without network starts');
  await startNotes(again);
  same(await savesListed(again), [SAVE], 'the save made without network is there at the next visit without network');
  same(pageErrors, [], 'without network: no error on the page');
  await again.close();
  server.down = false;

  // ---- a changed site replaces the kept file by its content ----
  const picture = 'QuibPics/brief.gif';
  const changed = Buffer.concat([fs.readFileSync(path.join(data, picture)), Buffer.from('changed')]);
  fs.writeFileSync(path.join(data, picture), changed);
  publish(levelTool, data, demo, player);
  const digest = JSON.parse(fs.readFileSync(path.join(demo, 'data', 'manifest.json'), 'utf8')).sha256[picture];
  const online = await visit(context, server);
  check(!online.failed, `after a change the visit with network starts ${online.failed}`);
  same(online.data, ['/data/manifest.json', '/data/' + picture], 'after a change: the manifest and the changed file fetched');
  await online.page.evaluate(() => window.quib.worker);
  // The worker keeps a file once its bytes have been read; the page asks for it again.
  const keptNow = await online.page.waitForFunction(async (picture) => {
    const scope = new URL('./', location.href).href;
    const keys = (await (await caches.open('quibgame ' + scope)).keys()).map((r) => r.url.slice(scope.length));
    const copies = keys.filter((k) => k.split('?')[0] === 'data/' + picture);
    return copies.length === 1 && copies[0];
  }, { timeout: 10000 }, picture).then((h) => h.jsonValue(), () => '');
  same(keptNow, `data/${picture}?sha256=${digest}`, 'after a change: the kept copy is the new one, the old one gone');
  const bytes = await online.page.evaluate(async (url) => Array.from(new Uint8Array(await (await fetch(url)).arrayBuffer())),
    'data/' + picture);
  same(Buffer.from(bytes).equals(changed), true, 'after a change: the picture\'s URL gives the new bytes');
  await online.page.close();

  // ---- a new version of the player: the start after it is published still runs the version in
  // use and fetches the new one beside it; the next start takes it and tells it once; the saves
  // are kept ----
  fs.appendFileSync(path.join(player, 'quib.css'), '\n/* a new version */\n');
  publish(levelTool, data, demo, player);
  // newer: how to learn whether the start kept a newer version beside the one in use.
  const notesOf = async (newer = null, version = 'a new version') => {
    const p = await context.newPage();
    await p.goto(server.base, { waitUntil: 'load' });
    await p.evaluate(() => window.quib.ready);
    const notes = await startNotes(p);
    const css = await p.evaluate(async (version) => (await (await fetch('quib.css')).text()).includes(version), version);
    const saves = await savesListed(p);
    const kept = newer && await newer(p);
    await p.close();
    return { notes, css, saves, kept };
  };
  const fetched = await notesOf(newerPlayerKept);
  same([fetched.notes, fetched.css, fetched.kept], [[], false, true],
    'a new player: the start after it is published runs the version in use, no note, the new one kept beside it');
  const updated = await notesOf();
  check(updated.notes.length === 1 && updated.notes[0].includes('neue Version'), `a new player: one note ${JSON.stringify(updated.notes)}`);
  same([updated.css, updated.saves], [true, [SAVE]], 'a new player: its files taken, the saves kept');
  same((await notesOf()).notes, [], 'a new player: the note not repeated at the next start');
  server.down = true;
  const offlineUpdated = await notesOf();
  same([offlineUpdated.notes, offlineUpdated.css], [[], true], 'a new player: kept for a start without network');
  server.down = false;
  // A version of which one file cannot be had is not taken in part: the starts go on with the
  // version in use until one has fetched the new one whole.
  fs.appendFileSync(path.join(player, 'quib.css'), '\n/* a third version */\n');
  publish(levelTool, data, demo, player);
  server.faults.set('/quibgame.wasm', ['cut']);
  // Settled once the cut answer is given: the worker keeps a version only whole.
  const cutOff = async (p) => {
    for (let i = 0; i < 300 && server.faults.get('/quibgame.wasm').length; ++i) await new Promise((r) => setTimeout(r, 50));
    return server.faults.get('/quibgame.wasm').length ? 'not fetched' : (await completeSets(p)) >= 2;
  };
  const cut = await notesOf(cutOff, 'a third version');
  same([cut.notes, cut.css, cut.kept], [[], false, false], 'a new player cut off while fetched: not kept');
  const whole = await notesOf(newerPlayerKept, 'a third version');
  same([whole.notes, whole.css, whole.kept], [[], false, true], 'a new player cut off while fetched: the next start fetches it whole');
  const third = await notesOf(null, 'a third version');
  same([third.notes.length, third.css], [1, true], 'a new player cut off while fetched: taken once whole, told');
  server.faults.clear();

  // ---- data/manifest.json not to be had, the data installed before: a start with a note ----
  // Without the worker (the browser may have none) and with it: a server fault it passes on.
  const cases = [
    // what, bypass the worker
    ['no network, no service worker', true],
    ['a server fault on the manifest', false],
  ];
  for (const [what, bypass] of cases) {
    const p = await context.newPage();
    await p.setBypassServiceWorker(bypass);
    if (bypass) {
      // The page from the server, its list as with no network.
      await p.setRequestInterception(true);
      p.on('request', (r) => (r.url().endsWith('/data/manifest.json') ? r.abort('internetdisconnected') : r.continue()));
    } else {
      server.faults.set('/data/manifest.json', [500, 500]);
    }
    await p.goto(server.base, { waitUntil: 'load' });
    const r = await p.evaluate(() => window.quib.ready.then(() => '', () => document.getElementById('loading').textContent));
    same(r, '', `${what}: the game starts from the stored data`);
    const notes = await startNotes(p);
    check(notes.length === 1 && notes[0].includes('data/manifest.json') && notes[0].includes('gespeichert'),
      `${what}: one note: ${JSON.stringify(notes)}`);
    same(await savesListed(p), [SAVE], `${what}: the saves are there`);
    server.faults.clear();
    await p.close();
  }
  // Never installed: the start stops with the message as before.
  const fresh = await browser.createBrowserContext();
  const p = await fresh.newPage();
  server.faults.set('/data/manifest.json', [500, 500, 500]);
  await p.goto(server.base, { waitUntil: 'load' });
  const refused = await p.evaluate(() => window.quib.ready.then(() => '', () => document.getElementById('loading').textContent));
  check(refused.includes('data/manifest.json') && refused.includes('HTTP 500'), `never installed, no manifest: the start stops: "${refused}"`);
  server.faults.clear();
  await p.close();
} catch (e) {
  stopped(e);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(tmp, { recursive: true, force: true });
}
exit('all checks passed');
