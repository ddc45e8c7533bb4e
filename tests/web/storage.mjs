// The browser's storage at fault, in headless Chromium, with what the player sees and that
// nothing that could be kept is lost: the browser refusing to keep the storage (told once, not
// at the next visit); no IndexedDB, or one that refuses or fails to open (the game plays and
// saves in memory, with a note, and what was stored before is there again at the next visit
// that has it); the site's data cleared during a game (opened again and told in German, the next
// save is there after a reload); a file the site dropped removed; a manifest entry with the save
// file's name as its folder ignored; leaving the page after an answer since the last save asks;
// two sites on one web origin kept apart, and what they shared before taken over by each; two
// tabs of a site without Web Locks kept apart; the player's own file names never taken from a
// site's list, in any form.
//   node storage.mjs SITE QUIBGAME_LEVEL DATA_FOLDER
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import { checks, launchChromium } from './testlib.mjs';
import { playerOf, publish, serve, demoSite } from './sites_lib.mjs';

const { check, same, stopped, exit } = checks();

const { site, levelTool, dataFolder, tmp, player, data, demo } = demoSite('storage');
const server = await serve(demo);
// As a new site is for the browser: it refuses to keep the storage.
const browser = await launchChromium('quib-chromium-', { keepStorage: false });

const TEXTS = {
  refused: 'Der Browser hat es abgelehnt, die Spieldaten dauerhaft zu behalten.',
  memory: 'Dieser Browser gibt QuibGame keinen Speicher',
  reopened: 'Der Speicher des Browsers für QuibGame wurde gelöscht oder war gestört.',
};
const kinds = (notes) => notes.map((n) => Object.keys(TEXTS).find((k) => n.startsWith(TEXTS[k])) || n);

// What the modal box says, closed with its first button; '' when none is open.
async function closeBox(page) {
  if (await page.evaluate(() => document.getElementById('modalLayer').hidden)) return '';
  const text = await page.$eval('#msgText', (e) => e.textContent);
  const closed = await page.evaluate(() => window.quib.boxesClosed);
  await page.click('#msgButtons button');
  await page.waitForFunction((n) => window.quib.boxesClosed > n, {}, closed);
  return text;
}
// A visit until the start window is up, with its notes closed (the one about keeping the storage
// waits for the browser's answer). `before` runs in the page before its scripts.
async function visit(context, before, url = server.base) {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  if (before) await page.evaluateOnNewDocument(before);
  await page.goto(url, { waitUntil: 'load' });
  page.failed = await page.evaluate(() => window.quib.ready.then(() => '', () => document.getElementById('loading').textContent));
  if (page.failed) return page;
  await page.waitForSelector('#introOK', { visible: true, timeout: 30000 });
  await page.evaluate(() => Promise.all([window.quib.worker, window.quib.kept]));
  page.notes = [];
  for (let text; (text = await closeBox(page));) page.notes.push(text);
  return page;
}
// The saves the start window's "load" lists.
async function savesListed(page) {
  await page.click('#introOptions label:nth-child(3) input');
  await page.click('#introOK');
  await page.waitForSelector('#frmSAV', { visible: true });
  await page.evaluate(() => window.quib.idle());
  return page.$$eval('#lstSAV [role=option]', (os) => os.map((o) => o.textContent));
}
// A new game from the start window, up to its main window.
async function newGame(page) {
  await page.click('#introOptions label:nth-child(2) input');
  await page.click('#introOK');
  await page.waitForSelector('#frmDaten', { visible: true });
  await page.type('#txtName', 'Speicher-Spieler');
  await page.click('#datenOK');
  await page.waitForSelector('#frmMain', { visible: true });
  await page.evaluate(() => window.quib.idle());
}
// The game saved under `name` (F5); the boxes it brings are returned.
async function saved(page, name) {
  await page.keyboard.press('F5');
  await page.waitForSelector('#frmSAV', { visible: true });
  await page.evaluate(() => window.quib.idle());
  // The name field may hold the name of the last save: typed over.
  await page.click('#txtSAV', { clickCount: 3 });
  await page.type('#txtSAV', name);
  await page.keyboard.press('Enter');
  await page.waitForFunction((n) => [...document.querySelectorAll('#lstSAV [role=option]')].some((o) => o.textContent === n), {}, name);
  await page.evaluate(() => window.quib.idle());
  const boxes = [];
  for (let text; (text = await closeBox(page));) boxes.push(text);
  return boxes;
}

// Run in the page before its scripts: how the browser denies IndexedDB.
const NO_STORE = [
  ['no IndexedDB', () => { Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true }); }],
  ['IndexedDB refused (SecurityError)', () => {
    IDBFactory.prototype.open = function () { throw new DOMException('The operation is insecure.', 'SecurityError'); };
  }],
  ['IndexedDB fails to open', () => {
    IDBFactory.prototype.open = function () {
      const request = {};
      setTimeout(() => {
        request.error = new DOMException('Internal error opening backing store', 'UnknownError');
        if (request.onerror) request.onerror({ target: request, preventDefault() {} });
      });
      return request;
    };
  }],
];

try {
  // ---- the browser refuses to keep the storage: told once ----
  {
    const context = await browser.createBrowserContext();
    const first = await visit(context);
    same(first.failed, '', 'a new site starts');
    same(kinds(first.notes), ['refused'], 'the browser\'s refusal to keep the storage is told at the first visit');
    await newGame(first);
    same(await saved(first, 'Vorher'), [], 'a save made');
    await first.close();
    const second = await visit(context);
    same(kinds(second.notes), [], 'and not at the next visit');
    same(await savesListed(second), ['Vorher'], 'the save is there at the next visit');
    await second.close();

    // ---- no IndexedDB: the game plays in memory; what was stored is kept for later ----
    for (const [what, deny] of NO_STORE) {
      const page = await visit(context, deny);
      same(page.failed, '', `${what}: the game starts`);
      if (page.failed) continue;
      same(kinds(page.notes), ['memory'], `${what}: the player is told that saves last only while the page is open`);
      await newGame(page);
      same(await saved(page, 'Im Speicher'), [], `${what}: a game saved in memory`);
      await page.close();
      same(page.errors, [], `${what}: no error on the page`);
      const later = await visit(context);
      same(kinds(later.notes), [], `${what}: a later visit with IndexedDB tells nothing`);
      same(await savesListed(later), ['Vorher'], `${what}: a later visit with IndexedDB has what was stored before`);
      await later.close();
    }
    await context.close();
  }

  // ---- the site's data cleared during a game: opened again, told, the next save kept ----
  {
    const context = await browser.createBrowserContext();
    const page = await visit(context);
    same(kinds(page.notes), ['refused'], 'cleared during a game: the first visit');
    await newGame(page);
    same(await saved(page, 'Vorher'), [], 'cleared during a game: a save before');
    const cdp = await page.createCDPSession();
    await cdp.send('Storage.clearDataForOrigin', { origin: new URL(server.base).origin, storageTypes: 'indexeddb' });
    // A write after any change (the page's persist()) finds the database gone, once the browser
    // has closed it: written until the page says so.
    await page.waitForFunction(async () => {
      await persist();
      return !document.getElementById('modalLayer').hidden;
    }, { polling: 200, timeout: 30000 });
    const told = [];
    for (let text; (text = await closeBox(page));) told.push(text);
    same(kinds(told), ['reopened'], 'cleared during a game: the player is told in German that it was opened again');
    same(await saved(page, 'Nach dem Löschen'), [], 'cleared during a game: the next save');
    await page.close();
    same(page.errors, [], 'cleared during a game: no error on the page');
    const again = await visit(context);
    same(again.failed, '', 'cleared during a game: the next visit starts');
    same((await savesListed(again)).sort(), ['Nach dem Löschen', 'Vorher'], 'cleared during a game: the saves made before and after it are there after a reload');
    await again.close();
    await context.close();
  }

  // ---- a file the site dropped is removed; a manifest entry under a game file is ignored ----
  {
    const stat = (page, p) => page.evaluate((at) => {
      const fs = window.quib.host.FS;
      try { return fs.isFile(fs.stat(at).mode) ? 'file' : 'folder'; } catch (e) { return ''; }
    }, p);
    const withExtra = path.join(tmp, 'extra');
    fs.cpSync(dataFolder, path.join(tmp, 'data-extra'), { recursive: true });
    fs.writeFileSync(path.join(tmp, 'data-extra', 'QuibPics', 'weg.gif'), 'GIF89a bald weg');
    publish(levelTool, path.join(tmp, 'data-extra'), withExtra, player);
    const context = await browser.createBrowserContext();
    server.root = withExtra;
    const first = await visit(context);
    same(await stat(first, '/quib/data/QuibPics/weg.gif'), 'file', 'a site\'s file installed');
    await newGame(first);
    same(await saved(first, 'Vorher'), [], 'a save made');
    await first.close();
    server.root = demo;
    const second = await visit(context);
    same([await stat(second, '/quib/data/QuibPics/weg.gif'), await stat(second, '/quib/data/QuibPics')], ['', 'folder'],
      'the file the site dropped is removed, its folder with the others kept');
    await second.close();

    // The save file's name in other letter case as a folder of a manifest entry.
    const hostile = path.join(tmp, 'hostile');
    fs.cpSync(demo, hostile, { recursive: true });
    const manifestFile = path.join(hostile, 'data', 'manifest.json');
    const manifest = JSON.parse(fs.readFileSync(manifestFile, 'utf8'));
    const saveFile = (await (async () => {
      const p = await visit(context);
      const names = await p.evaluate(() => window.quib.host.gameFiles());
      await p.close();
      return names;
    })()).find((n) => /\.sav$/i.test(n));
    check(!!saveFile, `the game names its save file (${saveFile})`);
    const entry = saveFile.toUpperCase() + '/x';
    manifest.content.push(entry);
    fs.writeFileSync(manifestFile, JSON.stringify(manifest));
    fs.mkdirSync(path.join(hostile, 'data', saveFile.toUpperCase()));
    fs.writeFileSync(path.join(hostile, 'data', entry), 'kein Spielstand');
    server.root = hostile;
    const third = await visit(context);
    same(third.failed, '', `a manifest entry ${entry}: the game starts`);
    same(await stat(third, '/quib/data/' + saveFile), 'file', `a manifest entry ${entry}: the save file stays a file`);
    same(await savesListed(third), ['Vorher'], `a manifest entry ${entry}: the saves are there`);
    await third.close();
    same([...first.errors, ...second.errors, ...third.errors], [], 'dropped files and a hostile entry: no error on the page');
    server.root = demo;
    await context.close();
  }

  // ---- leaving the page with answers since the last save asks first ----
  {
    const context = await browser.createBrowserContext();
    const page = await visit(context);
    await newGame(page);
    const answered = await page.evaluate(() => window.quib.answered);
    await page.click('#answers label:nth-child(1) input');
    await page.click('#cmdAntworten');
    await page.waitForFunction((n) => window.quib.answered > n || !document.getElementById('modalLayer').hidden, {}, answered);
    while (await closeBox(page)) await page.waitForFunction((n) => window.quib.answered > n || !document.getElementById('modalLayer').hidden, {}, answered);
    // A reload asked about and refused: the page stays with its game.
    // Without the question the reload goes through: the page's next start settles it.
    const asked = new Promise((resolve) => page.once('dialog', async (d) => { resolve(d.type()); await d.dismiss(); }));
    const reloaded = page.reload({ waitUntil: 'load' }).then(() => 'reloaded', () => 'reloaded');
    same(await Promise.race([asked, reloaded]), 'beforeunload', 'a reload with an answer since the last save asks first');
    same(await page.evaluate(() => window.quib.answered > 0 && !document.getElementById('frmMain').hidden), true,
      'refused, the game stays');
    same(await saved(page, 'Gesichert'), [], 'then saved');
    const dialogs = [];
    page.on('dialog', async (d) => { dialogs.push(d.type()); await d.dismiss(); });
    await page.reload({ waitUntil: 'load' });
    await page.evaluate(() => window.quib.ready);
    same(dialogs, [], 'a reload after the save asks nothing');
    await page.close();
    await context.close();
  }

  // ---- two sites on one web origin: each its own store; what they shared before, each's ----
  {
    const sites = path.join(tmp, 'sites');
    fs.cpSync(demo, path.join(sites, 'a'), { recursive: true });
    fs.cpSync(demo, path.join(sites, 'b'), { recursive: true });
    const two = await serve(sites);
    const [siteA, siteB] = [two.base + 'a/', two.base + 'b/'];
    try {
      const context = await browser.createBrowserContext();
      const onA = await visit(context, null, siteA);
      same(onA.failed, '', 'two sites: site A starts');
      await newGame(onA);
      same(await saved(onA, 'Auf A'), [], 'two sites: a save on A');
      // With A open: B is another site, not a second page of A.
      const onB = await visit(context, null, siteB);
      same(onB.failed, '', 'two sites: site B starts while A is open');
      if (!onB.failed) {
        await newGame(onB);
        same(await saved(onB, 'Auf B'), [], 'two sites: a save on B');
        same(await onB.$$eval('#lstSAV [role=option]', (os) => os.map((o) => o.textContent)), ['Auf B'],
          'two sites: A\'s save is not listed on B');
      }
      await onA.close();
      await onB.close();
      const againA = await visit(context, null, siteA);
      same(await savesListed(againA), ['Auf A'], 'two sites: A lists its own save only');
      await againA.close();
      await context.close();

      // The layout before: one store named by the file system's mount path, shared by every site
      // of the origin. A page of that layout, as run before this one: every store it opens is
      // that one.
      const oldLayout = () => {
        const open = IDBFactory.prototype.open;
        IDBFactory.prototype.open = function (name, ...rest) { return open.call(this, '/quib', ...rest); };
      };
      const shared = (page) => page.evaluate(() => new Promise((resolve) => {
        const r = indexedDB.open('/quib');
        r.onsuccess = () => {
          const db = r.result;
          const t = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').getAllKeys();
          t.onsuccess = () => { db.close(); resolve(t.result.map(String).sort()); };
        };
      }));
      const before = await browser.createBrowserContext();
      const old = await visit(before, oldLayout, siteA);
      same(old.failed, '', 'shared store: a page of the layout before starts');
      await newGame(old);
      same(await saved(old, 'Von früher'), [], 'shared store: a save into the shared store');
      const sharedBefore = await shared(old);
      // It held the lock all sites shared then: while it is open, a site's first visit after the
      // change would copy the store without its later saves, and is refused.
      await old.evaluate(() => { navigator.locks.request('quibgame-data', () => new Promise(() => {})); });
      const early = await visit(before, null, siteA);
      check(early.failed.includes('QuibGame läuft schon in einem anderen Fenster oder Tab dieses Browsers.'),
        `shared store: a site's first visit while a page of the layout before is open is refused (${early.failed})`);
      await early.close();
      await old.close();
      for (const [name, url] of [['A', siteA], ['B', siteB]]) {
        const page = await visit(before, null, url);
        same(page.failed, '', `shared store: site ${name} starts after the change`);
        same(await savesListed(page), ['Von früher'], `shared store: the save made before is there on site ${name}`);
        same(await shared(page), sharedBefore, `shared store: left as it was after site ${name} took it over`);
        await page.close();
        same(page.errors, [], `shared store: no error on site ${name}`);
      }
      await before.close();
    } finally {
      two.close();
    }
  }

  // ---- two tabs of a site without Web Locks (plain http elsewhere than this computer) ----
  {
    const noLocks = () => { delete Navigator.prototype.locks; delete navigator.locks; };
    const context = await browser.createBrowserContext();
    const tabA = await visit(context, noLocks);
    same(await tabA.evaluate(() => 'locks' in navigator), false, 'no Web Locks: taken away');
    same(tabA.failed, '', 'no Web Locks: tab A starts');
    await newGame(tabA);
    same(await saved(tabA, 'Von A'), [], 'no Web Locks: tab A saves');
    const tabB = await visit(context, noLocks);
    const otherPage = 'QuibGame läuft schon in einem anderen Fenster oder Tab dieses Browsers.';
    check(tabB.failed.includes(otherPage), `no Web Locks: tab B is refused in German (${tabB.failed})`);
    await tabB.close();
    same(await saved(tabA, 'Noch von A'), [], 'no Web Locks: tab A saves again after B was closed');
    await tabA.reload({ waitUntil: 'load' });
    same(await tabA.evaluate(() => window.quib.ready.then(() => '', () => document.getElementById('loading').textContent)), '',
      'no Web Locks: a reload of tab A starts');
    await tabA.waitForSelector('#introOK', { visible: true });
    for (let text; (text = await closeBox(tabA));) /* the start's notes */;
    same((await savesListed(tabA)).sort(), ['Noch von A', 'Von A'], 'no Web Locks: both of A\'s saves are there after the reload');
    // A tab that crashed gives nothing up: the next one takes over once it is found gone.
    const cdp = await tabA.createCDPSession();
    const crashed = new Promise((resolve) => tabA.once('error', resolve));
    cdp.send('Page.crash').catch(() => {});
    await crashed;
    const tabC = await visit(context, noLocks);
    same(tabC.failed, '', 'no Web Locks: after a crashed tab, the next one starts');
    // A tab whose lease another page took meanwhile (as after the browser stopped it in the
    // background for long): it says that the game runs elsewhere and writes nothing more. The
    // other page here is one of the site's that changes the lease as a tab would.
    await newGame(tabC);
    same(await saved(tabC, 'Vor der Übernahme'), [], 'no Web Locks: a save before the lease is taken');
    const other = await context.newPage();
    await other.goto(server.base + 'quib.css');
    same(await other.evaluate(() => {
      const keys = Object.keys(localStorage).filter((k) => k.startsWith('quibgame-data '));
      for (const k of keys) localStorage.setItem(k, JSON.stringify({ owner: 'eine andere Seite', beat: Date.now() }));
      return keys.length;
    }), 1, 'no Web Locks: one lease for the site');
    await tabC.bringToFront();
    await tabC.waitForFunction(() => !document.getElementById('modalLayer').hidden, { polling: 200, timeout: 30000 });
    check((await closeBox(tabC)).startsWith(otherPage), 'no Web Locks: the tab whose lease was taken says that the game runs elsewhere');
    same(await saved(tabC, 'Nach der Übernahme'), [], 'no Web Locks: that tab still saves, in its memory');
    await tabC.close();
    await other.close();
    // The other page never renews the lease: the next tab takes it over when it goes stale.
    const tabD = await visit(context, noLocks);
    same(tabD.failed, '', 'no Web Locks: a later tab starts');
    if (!tabD.failed) same((await savesListed(tabD)).sort(), ['Noch von A', 'Von A', 'Vor der Übernahme'],
      'no Web Locks: the crashed tab\'s saves and the one before the lease was taken are kept, the one after is not written');
    await tabD.close();
    same([...tabB.errors, ...tabC.errors, ...tabD.errors], [], 'no Web Locks: no error on the page');
    await context.close();
  }

  // ---- the player's own files never taken from a site's list, in any form ----
  {
    // Each entry added to the site's list (and its file to the site, where it can be one): the
    // game starts without it, or refuses the list; the save file stays the player's in any case.
    const IGNORED = 'ignored';
    const REFUSED = 'refused';
    const ENTRIES = [
      ['content', 'QUIBGAME.SAV/x', IGNORED],
      ['content', 'quibgame.sav/x', IGNORED],
      ['content', 'QuibGame.Sav /x', IGNORED],
      ['seed', 'QuibGame.Sav/x', IGNORED],
      ['content', 'items.sav/x', IGNORED],
      ['content', 'HIGHSCR1.QIB/x/y', IGNORED],
      ['content', 'QuibSAV1.tmp/x', IGNORED],
      ['content', 'quibgame.sav', IGNORED],
      ['seed', 'QUIBGAME.SAV', IGNORED],
      ['content', 'ITEMS.SAV', IGNORED],
      ['content', './QuibGame.Sav', REFUSED],
      ['content', 'QuibPics/../QuibGame.Sav', REFUSED],
      ['content', '../data/QuibGame.Sav', REFUSED],
      ['content', '/QuibGame.Sav', REFUSED],
      ['content', 'QuibGame.Sav//x', REFUSED],
      ['content', 'QuibGame.Sav/', REFUSED],
      ['content', 'QuibGame.Sav\\x', REFUSED],
      ['content', '', REFUSED],
      ['content', '../config/quibgame-installed.json', REFUSED],
      ['seed', '../config/quibgame-storage.json', REFUSED],
      ['content', '/quib/config/quibgame-installed.json', REFUSED],
      ['content', '..\\config\\x', REFUSED],
    ];
    const stat = (page, p) => page.evaluate((at) => {
      const fs = window.quib.host.FS;
      try { return fs.isFile(fs.stat(at).mode) ? 'file' : 'folder'; } catch (e) { return ''; }
    }, p);
    const saveBytes = (page) => page.evaluate(() => Array.from(window.quib.host.FS.readFile('/quib/data/QuibGame.Sav')).join());
    const context = await browser.createBrowserContext();
    server.root = demo;
    const first = await visit(context);
    await newGame(first);
    same(await saved(first, 'Vorher'), [], 'own file names: a save made');
    const kept = await saveBytes(first);
    await first.close();
    let n = 0;
    for (const [list, entry, expected] of ENTRIES) {
      const hostile = path.join(tmp, `names-${n++}`);
      fs.cpSync(demo, hostile, { recursive: true });
      const manifestFile = path.join(hostile, 'data', 'manifest.json');
      const manifest = JSON.parse(fs.readFileSync(manifestFile, 'utf8'));
      manifest[list] = [...(manifest[list] || []), entry];
      fs.writeFileSync(manifestFile, JSON.stringify(manifest));
      // The site's file, where the entry can name one: taken, it would replace the player's.
      const file = path.join(hostile, 'data', entry);
      if (entry && !entry.includes('..') && !entry.includes('\\') && !entry.startsWith('/') && !entry.endsWith('/') &&
          !entry.includes('//') && !fs.existsSync(file)) {
        fs.mkdirSync(path.dirname(file), { recursive: true });
        fs.writeFileSync(file, 'kein Spielstand');
      }
      server.root = hostile;
      const page = await visit(context);
      const what = `own file names: ${list} entry ${JSON.stringify(entry)}`;
      if (expected === REFUSED) {
        check(page.failed.includes('data/manifest.json: ungültiger Dateiname'), `${what}: refused with a note (${page.failed})`);
      } else {
        same(page.failed, '', `${what}: the game starts`);
        if (!page.failed) {
          same(await stat(page, '/quib/data/QuibGame.Sav'), 'file', `${what}: the save file stays a file`);
          same(await saveBytes(page), kept, `${what}: the save file keeps its bytes`);
          same(await savesListed(page), ['Vorher'], `${what}: the save is listed`);
        }
      }
      await page.close();
      same(page.errors.filter((e) => !e.includes('ungültiger Dateiname')), [], `${what}: no other error on the page`);
      fs.rmSync(hostile, { recursive: true, force: true });
    }
    server.root = demo;
    const after = await visit(context);
    same([await stat(after, '/quib/data/QuibGame.Sav'), await saveBytes(after)], ['file', kept], 'own file names: the save file kept through all of them');
    same(await savesListed(after), ['Vorher'], 'own file names: the save is there at the end');
    await after.close();
    await context.close();
  }
} catch (e) {
  stopped(e);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(tmp, { recursive: true, force: true });
}
exit('all storage checks passed');
