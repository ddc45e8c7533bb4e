// Saves that travel between a browser and the desktop: a game saved in the page, exported with
// the page's button "Spielstände exportieren" (a download), imported by the desktop's
// `quibgame-setup --import-saves` into a fresh data folder and exported again from there, then
// imported with "Spielstände importieren" in a browser with a profile of its own, and loaded: the
// same game. Files that are cut short, foreign or too big are refused with the German message and
// change no save; a game whose name is saved already asks, and "Nein" keeps the saved one.
//
//   node saves.mjs SITE QUIBGAME_SETUP DATA_FOLDER
// Environment: CHROMIUM (default /usr/bin/chromium).
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import { execFileSync } from 'node:child_process';
import { checks, launchChromium } from './testlib.mjs';
import { serve } from './sites_lib.mjs';

const [site, setupTool, dataFolder] = process.argv.slice(2);
if (!site || !setupTool || !dataFolder) {
  console.error('usage: node saves.mjs SITE QUIBGAME_SETUP DATA_FOLDER');
  process.exit(2);
}
const t = checks();
const FILE_NAME = 'QuibGame-Spielstaende.qsav';
const LIMIT = 64 * 1024 * 1024;
const SAVE = 'Beim Amt';
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quib-saves-'));
const server = await serve(site);

// A page of a browser of its own, with the policy's breaches and the page's errors recorded.
async function openPage(browser) {
  const page = await browser.newPage();
  page.violations = [];
  page.errors = [];
  await page.exposeFunction('quibViolation', (v) => page.violations.push(v));
  await page.evaluateOnNewDocument(() => window.addEventListener('securitypolicyviolation', (e) =>
    window.quibViolation(`${e.effectiveDirective} ${e.blockedURI}`), true));
  page.on('pageerror', (e) => page.errors.push(String(e)));
  await page.setViewport({ width: 1024, height: 768 });
  await page.goto(server.base, { waitUntil: 'load' });
  await page.evaluate(() => window.quib.ready);
  await page.waitForSelector('#introOK', { visible: true, timeout: 30000 });
  await page.waitForFunction(() => !document.getElementById('importSaves').disabled);
  return page;
}

const visible = (page, sel) => page.waitForSelector(sel, { visible: true, timeout: 15000 });
const boxOpen = (page) => page.evaluate(() => !document.getElementById('modalLayer').hidden);

// The message box on show, answered with `button`; its text.
async function answerBox(page, button) {
  await visible(page, '#msgBox');
  const text = await page.$eval('#msgText', (e) => e.textContent);
  const closed = await page.evaluate(() => window.quib.boxesClosed);
  await page.evaluate((label) => [...document.querySelectorAll('#msgButtons button')]
    .find((b) => b.textContent === label).click(), button);
  await page.waitForFunction((n) => window.quib.boxesClosed > n, {}, closed);
  return text;
}

// What a loaded game is: the question, IQ, level and inventory.
const game = (page) => page.evaluate(() => {
  const s = window.quib.state();
  return { question: s.questionValue, iq: s.iqValue, level: s.levelValue, text: s.question,
    inventory: s.inventory };
});

async function answer(page, k) {
  const before = await page.evaluate(() => window.quib.answered);
  await page.click(`#answers label:nth-child(${k}) input`);
  await page.click('#cmdAntworten');
  const settled = () => page.waitForFunction((n) => window.quib.answered > n ||
    !document.getElementById('modalLayer').hidden, {}, before);
  await settled();
  while (await boxOpen(page)) {
    await answerBox(page, 'OK');
    await settled();
  }
}

async function chooseStart(page, index) {
  await page.click(`#introOptions label:nth-child(${index + 1}) input`);
  await page.click('#introOK');
}

// Saves the game on show under SAVE (F5); `overwrite`: the answer to the question an existing
// save asks.
async function saveGame(page, overwrite) {
  await page.keyboard.press('F5');
  await visible(page, '#frmSAV');
  await page.evaluate(() => window.quib.idle());
  await page.type('#txtSAV', SAVE);
  await page.click('#savOK');
  if (overwrite) await answerBox(page, overwrite);
  await page.waitForFunction((name) => [...document.querySelectorAll('#lstSAV [role=option]')]
    .some((o) => o.textContent === name), {}, SAVE);
  await page.click('#savClose');
  await page.waitForFunction(() => document.getElementById('frmSAV').hidden);
}

// Loads SAVE, with F4 from the main window or from the start window.
async function loadGame(page, fromStart) {
  if (fromStart) await chooseStart(page, 2);
  else await page.keyboard.press('F4');
  await visible(page, '#frmSAV');
  await page.evaluate(() => window.quib.idle());
  await page.evaluate((name) => [...document.querySelectorAll('#lstSAV [role=option]')]
    .find((o) => o.textContent === name).click(), SAVE);
  await page.click('#savOK');
  await page.waitForFunction(() => !document.getElementById('savClose').disabled &&
    document.activeElement && document.activeElement.id === 'savClose');
  await page.click('#savClose');
  await visible(page, '#frmMain');
  await page.waitForFunction(() => document.getElementById('frmSAV').hidden);
  return game(page);
}

// Imports `file` through the button and its file chooser; answers the questions it asks with
// `answers` in order and every other box with OK. The boxes' texts and what was announced.
async function importFile(page, file, answers = []) {
  const before = await page.evaluate(() => window.quib.savesImports || 0);
  const said = await page.evaluate(() => window.quib.announced.length);
  const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 15000 }), page.click('#importSaves')]);
  await chooser.accept([file]);
  const boxes = [];
  const settled = () => page.waitForFunction((n) => (window.quib.savesImports || 0) > n ||
    !document.getElementById('modalLayer').hidden, { timeout: 30000 }, before);
  await settled();
  while (await boxOpen(page)) {
    const yesNo = await page.$$eval('#msgButtons button', (bs) => bs.length === 2);
    boxes.push(await answerBox(page, yesNo ? answers.shift() : 'OK'));
    await settled();
  }
  const told = await page.evaluate((n) => window.quib.announced.slice(n), said);
  return { boxes, told };
}
const listed = (page) => page.$$eval('#lstSAV [role=option]', (os) => os.map((o) => o.textContent));

let browserA = null;
let browserB = null;
try {
  // ---- a game saved in one browser, exported with the button ----
  browserA = await launchChromium('quib-saves-a-');
  const a = await openPage(browserA);
  await chooseStart(a, 1);
  await visible(a, '#frmDaten');
  await a.type('#txtName', 'Testspieler');
  await a.click('#datenOK');
  await visible(a, '#frmMain');
  await answer(a, 2);
  await answer(a, 1);
  const saved = await game(a);
  await saveGame(a, null);

  const downloads = path.join(work, 'downloads');
  fs.mkdirSync(downloads);
  const cdp = await browserA.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
  // The download's end as the browser reports it; a download that never ends fails here rather
  // than at the test's time limit.
  const done = new Promise((resolve) => {
    cdp.on('Browser.downloadProgress', (e) => {
      if (e.state === 'completed' || e.state === 'canceled') resolve(e.state);
    });
    setTimeout(() => resolve('not ended after 60 s'), 60000).unref();
  });
  // The page's buttons come after the game's windows, with their names for screen readers, and
  // Tab between them is the browser's own (the windows keep Tab inside themselves; F6 gets there).
  const tree = await a.accessibility.snapshot({ interestingOnly: false });
  const names = [];
  (function walk(n) { if (n.role === 'button') names.push(n.name); (n.children || []).forEach(walk); })(tree);
  t.check(names.includes('Spielstände exportieren') && names.includes('Spielstände importieren'),
    'the page\'s buttons are named for screen readers');
  t.check(await a.evaluate(() => [...document.querySelectorAll('#desk .window')].every((w) =>
    w.compareDocumentPosition(document.getElementById('exportSaves')) & Node.DOCUMENT_POSITION_FOLLOWING)),
  'the page\'s buttons come after the windows');
  await a.focus('#exportSaves');
  await a.keyboard.press('Tab');
  t.same(await a.evaluate(() => document.activeElement.id), 'importSaves', 'Tab goes from one button to the other');
  // F6 from a window of the game reaches them (Tab stays inside the window), and F6 from them
  // goes back to the control the keyboard left; screen readers are told the key.
  const focused = () => a.evaluate(() => document.activeElement.id);
  await a.focus('#cmdAntworten');
  await a.evaluate(() => window.quib.idle());
  await a.keyboard.press('F6');
  t.same(await focused(), 'exportSaves', 'F6 from the game\'s window goes to the page\'s buttons');
  await a.keyboard.press('Tab');
  await a.keyboard.press('F6');
  t.same(await focused(), 'cmdAntworten', 'F6 from the buttons goes back to the control the keyboard left');
  t.same(await a.$$eval('#pageBar button', (bs) => bs.map((b) => b.getAttribute('aria-keyshortcuts'))), ['F6', 'F6'],
    'the buttons name their key for screen readers');
  // From the keyboard: the button takes Enter.
  await a.focus('#exportSaves');
  await a.keyboard.press('Enter');
  t.same(await done, 'completed', 'the export downloads');
  const exported = path.join(downloads, FILE_NAME);
  t.check(fs.existsSync(exported), `the download is named ${FILE_NAME}`);
  const bytes = fs.readFileSync(exported);
  t.same(bytes.subarray(0, 16).toString('latin1'), 'QuibGame saves\r\n', 'the download is a saves file');
  t.same(await a.evaluate(() => window.quib.announced.at(-1)), 'Spielstände exportiert', 'the export is told');
  t.same(a.violations, [], 'the export breaches no policy');
  t.same(a.errors, [], 'no page errors in the exporting browser');
  await browserA.close();
  browserA = null;

  // ---- through the desktop's tool: a fresh data folder, the import, an export from there ----
  const desk = path.join(work, 'desktop');
  const env = { ...process.env, XDG_CONFIG_HOME: path.join(desk, 'config'), XDG_DATA_HOME: path.join(desk, 'share'),
    HOME: desk };
  fs.mkdirSync(env.XDG_CONFIG_HOME, { recursive: true });
  fs.cpSync(dataFolder, path.join(desk, 'data'), { recursive: true });
  for (const f of ['QuibGame.Sav', 'Items.Sav']) fs.rmSync(path.join(desk, 'data', f), { force: true });
  const run = (...args) => execFileSync(setupTool, args, { env, encoding: 'utf8' });
  run(path.join(desk, 'data'));
  run('--import-saves', exported);
  const again = path.join(work, 'from-desktop.qsav');
  run('--export-saves', again);
  t.check(fs.readFileSync(again).equals(bytes), 'the desktop exports the same file after importing it');

  // ---- into a browser with a profile of its own ----
  browserB = await launchChromium('quib-saves-b-');
  const b = await openPage(browserB);
  const first = await importFile(b, again);
  t.same(first.boxes, [], 'the import into empty saves asks nothing');
  t.same(first.told, ['Spielstände importiert: 1 neu, 0 ersetzt, 0 behalten'], 'the import is told');
  t.same(await listed(b), [SAVE], 'the save window\'s list names the imported game');

  // Refused files: cut short, foreign, and over the limit (sparse, refused by its size unread).
  const cut = path.join(work, 'cut.qsav');
  fs.writeFileSync(cut, bytes.subarray(0, bytes.length - 100));
  const foreign = path.join(work, 'foreign.qsav');
  fs.writeFileSync(foreign, 'Ein Brief, kein Spielstand.\n'.repeat(10));
  const big = path.join(work, 'big.qsav');
  fs.writeFileSync(big, bytes);
  fs.truncateSync(big, LIMIT + 1);
  const nothing = ' Es wurde nichts geändert.';
  for (const [file, text] of [
    [cut, 'Die Datei mit den Spielständen ist beschädigt oder unvollständig.' + nothing],
    [foreign, 'Die Datei enthält keine Spielstände von QuibGame.' + nothing],
    [big, 'Die Datei mit den Spielständen ist zu groß (mehr als 64 MB).' + nothing],
  ]) {
    const r = await importFile(b, file);
    const name = path.basename(file);
    t.same(r.boxes, [text], `${name}: refused with the German message`);
    t.same(r.told, [], `${name}: no import told`);
    t.same(await listed(b), [SAVE], `${name}: the saves are unchanged`);
  }

  const loaded = await loadGame(b, true);
  t.same(loaded, saved, 'the imported game loads as it was saved in the other browser');

  // ---- a saved game of the same name: the import asks; "Nein" keeps it, "Ja" replaces it ----
  await answer(b, 3);
  await answer(b, 1);
  const later = await game(b);
  t.check(JSON.stringify(later) !== JSON.stringify(saved), 'the game moved on before it was saved again');
  await saveGame(b, 'Ja');
  const no = await importFile(b, again, ['Nein']);
  t.same(no.boxes, ['Gespeichertes Spiel überschreiben?'], 'an equal name asks as saving does');
  t.same(no.told, ['Spielstände importiert: 0 neu, 0 ersetzt, 1 behalten'], '"Nein": the import is told');
  t.same(await loadGame(b, false), later, '"Nein" keeps the saved game');
  const yes = await importFile(b, again, ['Ja']);
  t.same(yes.told, ['Spielstände importiert: 0 neu, 1 ersetzt, 0 behalten'], '"Ja": the import is told');
  t.same(await loadGame(b, false), saved, '"Ja" replaces the saved game with the imported one');

  // What a reload finds: the import went to the browser's storage.
  await b.reload({ waitUntil: 'load' });
  await b.evaluate(() => window.quib.ready);
  await b.waitForSelector('#introOK', { visible: true, timeout: 30000 });
  t.same(await loadGame(b, true), saved, 'the imported game is kept across a reload');
  t.same(b.violations, [], 'the imports breach no policy');
  t.same(b.errors, [], 'no page errors in the importing browser');
} catch (e) {
  t.stopped(e);
} finally {
  if (browserA) await browserA.close();
  if (browserB) await browserB.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
t.exit('saves travel between the browser and the desktop');
