// The web player in headless Chromium, as a player uses it: a new game through the start and
// personal data windows, answers (one refused), a save (F5), a reload of the page, the start-up
// load and a load (F4), game over and the high-score list; every window is opened, checked by
// its accessible roles and names, and photographed. Each screen after an answer must equal what
// `quibgame-level play --json` shows for the same answers.
//
//   node e2e.mjs SITE SHOTS QUIBGAME_LEVEL DATA_FOLDER
// Environment: CHROMIUM (default /usr/bin/chromium).
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import puppeteer from 'puppeteer-core';
import { keepStorage, nativePlay, mainScreen, nativeScreen } from './testlib.mjs';

const [site, shots, levelTool, dataFolder] = process.argv.slice(2);
if (!site || !shots || !levelTool || !dataFolder) {
  console.error('usage: node e2e.mjs SITE SHOTS QUIBGAME_LEVEL DATA_FOLDER');
  process.exit(2);
}
fs.mkdirSync(shots, { recursive: true });

const PLAYER = 'Testspieler';
const BEFORE_SAVE = [2, 1, 3, 1];  // the third is refused: no Wartemarke yet
const AFTER_LOAD = [3, 3, 4];      // back to the corridor, room 0815, give up: game over

let failures = 0;
function check(ok, what) {
  if (ok) console.log('ok   ' + what);
  else { console.log('FAIL ' + what); failures++; }
}
function same(a, b, what) {
  const ok = JSON.stringify(a) === JSON.stringify(b);
  check(ok, what);
  if (!ok) console.log('     web:    ' + JSON.stringify(a) + '\n     native: ' + JSON.stringify(b));
}

// ---- the native reference ----
const native = nativePlay(levelTool, dataFolder, [...BEFORE_SAVE, ...AFTER_LOAD], PLAYER);

// The policy the page carries as a meta element, sent here as the header a host should send
// too: both must hold, and any breach of either fails the test.
const POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; object-src 'none'; base-uri 'none'";

// ---- a static server on 127.0.0.1 ----
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.css': 'text/css', '.json': 'application/json', '.png': 'image/png', '.bmp': 'image/bmp', '.gif': 'image/gif' };
const root = path.resolve(site);
const overrides = new Map();   // URL path -> body, for a site with other data than the built one
const delays = new Map();      // URL path -> ms the answer waits, for a slow network
const server = http.createServer(async (req, res) => {
  const url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  res.setHeader('Content-Security-Policy', POLICY);
  if (delays.has(url)) await new Promise((r) => setTimeout(r, delays.get(url)));
  if (overrides.has(url)) { res.writeHead(200).end(overrides.get(url)); return; }
  let file = path.join(root, url);
  if (!file.startsWith(root)) { res.writeHead(403).end(); return; }
  if (url.endsWith('/')) file = path.join(file, 'index.html');
  fs.readFile(file, (err, body) => {
    if (err) { res.writeHead(404).end(); return; }
    res.writeHead(200, { 'Content-Type': types[path.extname(file).toLowerCase()] || 'application/octet-stream' });
    res.end(body);
  });
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}/`;

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quib-chromium-'));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run', '--window-size=1024,768'],
  defaultViewport: { width: 1024, height: 768 },
});

// Breaches of the policy as the page reports them (the event fires for the meta element's
// policy and the header's alike), from before the page's first script.
const violations = [];
async function watchPolicy(p) {
  await p.exposeFunction('quibViolation', (v) => violations.push(v));
  await p.evaluateOnNewDocument(() => window.addEventListener('securitypolicyviolation', (e) =>
    window.quibViolation(`${e.effectiveDirective} ${e.blockedURI} (${e.sourceFile}:${e.lineNumber})`), true));
}
// The browser keeps the storage, as for a site its player uses: no note about it at the start
// (storage.mjs has the refusal).
await keepStorage(browser);
const page = await browser.newPage();
await watchPolicy(page);
const pageErrors = [];
page.on('pageerror', (e) => pageErrors.push(String(e)));
page.on('console', (m) => { if (m.type() === 'error') pageErrors.push(m.text()); });

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const visible = (sel) => page.waitForSelector(sel, { visible: true, timeout: 15000 });

async function shot(name) {
  await page.screenshot({ path: path.join(shots, `web-${name}.png`) });
}

async function tree() {
  return page.accessibility.snapshot({ interestingOnly: false });
}
function findAll(node, pred, out = []) {
  if (!node) return out;
  if (pred(node)) out.push(node);
  for (const c of node.children || []) findAll(c, pred, out);
  return out;
}
async function lacksRole(role, name, what) {
  const t = await tree();
  check(findAll(t, (n) => n.role === role && n.name === name).length === 0, `${what}: no ${role} "${name}"`);
}
// Pictures: Chromium calls the role "image" or "img", by version.
async function hasPicture(name, what) {
  const t = await tree();
  check(findAll(t, (n) => (n.role === 'image' || n.role === 'img') && n.name === name).length > 0,
    `${what}: picture "${name}"`);
}
// A picture on show is loaded and decoded: a URL the policy refuses leaves it empty.
async function pictureShows(sel, what) {
  const ok = await page.waitForFunction((sel) => {
    const img = document.querySelector(sel);
    return img.hidden || !img.getAttribute('src') || (img.complete && img.naturalWidth > 0);
  }, { timeout: 5000 }, sel).then(() => true, () => false);
  check(ok, `${what}: ${sel} shows its picture`);
}
// Captions that shrink to fit their control and still do not fit: the text that is cut off.
function clippedCaptions() {
  return page.evaluate(() => [...document.querySelectorAll('[data-fit=shrink]')]
    .filter((el) => !el.closest('[hidden]'))
    .filter((el) => {
      const text = el.querySelector(':scope > span');
      if (!text) return el.scrollHeight > el.clientHeight || el.scrollWidth > el.clientWidth;
      return text.getBoundingClientRect().height > el.clientHeight + 0.5 || text.scrollWidth > text.clientWidth;
    })
    .map((el) => el.textContent));
}
async function hasRole(role, name, what) {
  const t = await tree();
  const hits = findAll(t, (n) => n.role === role && (name === undefined || n.name === name));
  check(hits.length > 0, `${what}: ${role} "${name ?? '*'}"`);
  if (!hits.length) console.log('     roles seen: ' + JSON.stringify(findAll(t, (n) => n.role === role).map((n) => n.name)));
  return hits[0];
}

// The message box on show: its title, text and buttons; answered with `button`.
async function messageBox(button, shotName) {
  await visible('#msgBox');
  const box = await page.evaluate(() => ({
    title: document.getElementById('msgTitle').textContent,
    text: document.getElementById('msgText').textContent,
    buttons: [...document.querySelectorAll('#msgButtons button')].map((b) => b.textContent),
  }));
  await hasRole('alertdialog', box.title || undefined, 'message box');
  if (shotName) await shot(shotName);
  const closed = await page.evaluate(() => window.quib.boxesClosed);
  await page.evaluate((label) => {
    [...document.querySelectorAll('#msgButtons button')].find((b) => b.textContent === label).click();
  }, button);
  await page.waitForFunction((n) => window.quib.boxesClosed > n, {}, closed);
  await sleep(0);
  return box;
}
const messageOpen = () => page.evaluate(() => !document.getElementById('modalLayer').hidden);

// What the main window shows, as the native tool reports a screen.
const screen = () => mainScreen(page);
async function compare(step, what) {
  const web = await screen();
  check(web.shownText === web.text.replace(/\r\n?/g, '\n'), `${what}: the question text on show`);
  delete web.shownText;
  same(web, nativeScreen(native[step]), `${what}: same screen as play --json step ${step}`);
  await pictureShows('#imgBild', what);
}

// Answers with option k (1..4) as a player does: a click on it, then "Antworten" with Alt+A.
async function answer(k, step) {
  const before = await page.evaluate(() => window.quib.answered);
  await page.click(`#answers label:nth-child(${k}) input`);
  await page.keyboard.down('Alt');
  await page.keyboard.press('KeyA');
  await page.keyboard.up('Alt');
  const settled = () => page.waitForFunction((n) => window.quib.answered > n ||
    !document.getElementById('modalLayer').hidden, {}, before);
  await settled();
  const messages = [];
  while (await messageOpen()) {
    messages.push((await messageBox('OK', step === 3 ? 'msgbox-refused' : null)).text);
    await settled();
  }
  same(messages, native[step].messages.map((m) => m.replace(/\r\n?/g, '\n')), `answer ${k}: messages as play --json step ${step}`);
  await compare(step, `answer ${k}`);
  same(await clippedCaptions(), [], `answer ${k}: no question or answer cut off`);
}

// Records for each F-key whether the page kept it from the browser (F5 reloads, F1 opens help).
async function watchKeys() {
  await page.evaluate(() => {
    window.keysSeen = [];
    window.addEventListener('keydown', (e) => {
      if (/^F\d+$/.test(e.key)) setTimeout(() => window.keysSeen.push([e.key, e.defaultPrevented]));
    }, true);
  });
}
async function keysKept(what, count = 2) {
  // The keys are recorded from a timer of the page, which a busy machine may hold back a while:
  // wait for as many as were pressed.
  await page.waitForFunction((count) => window.keysSeen.length >= count, { timeout: 5000 }, count).catch(() => {});
  const seen = await page.evaluate(() => window.keysSeen.splice(0));
  check(seen.length > 0 && seen.every(([, blocked]) => blocked), `${what}: ${JSON.stringify(seen)} kept from the browser`);
}
const activeId = () => page.evaluate(() => (document.activeElement ? document.activeElement.id : ''));
const insideWindow = (id) => page.evaluate((id) => document.getElementById(id).contains(document.activeElement), id);
// Where a window stands, and where it would stand centred.
const placeOf = (id) => page.evaluate((id) => {
  const w = document.getElementById(id);
  return { left: parseInt(w.style.left, 10), centred: Math.round((window.innerWidth - w.offsetWidth) / 2) };
}, id);

async function startWindow(name) {
  const t0 = Date.now();
  await page.goto(base, { waitUntil: 'load' });
  await page.evaluate(() => window.quib.ready);
  await visible('#frmIntro');
  if (name) await shot(name + '-splash');
  await visible('#introOK');
  console.log(`     start window with choices after ${Date.now() - t0} ms`);
  // A frame of its own, as on the desktop, not a dialog of another window.
  await hasRole('region', '3 Level - Demo: Anti KXQ Adventure Game', 'start window');
  await lacksRole('dialog', '3 Level - Demo: Anti KXQ Adventure Game', 'start window');
  await hasPicture('Titelbild: QuibGame V1.0, 3 Level - Demo, © QuibGame-Team. Das einzige Spiel, bei dem Dein IQ auch negativ werden kann.', 'start window');
  await pictureShows('#frmIntro img', 'start window');
  await hasRole('radiogroup', 'Wähle eine Option und klick auf OK:', 'start window');
  await hasRole('radio', 'Lade mein gespeichertes Spiel.', 'start window');
  await hasRole('button', 'OK', 'start window');
  if (name) await shot(name);
}

async function chooseStart(index) {
  await page.click(`#introOptions label:nth-child(${index + 1}) input`);
  await page.click('#introOK');
}

try {
  // ---- a new game ----
  await startWindow('start');
  same(await page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content), POLICY, 'the page carries the policy');
  // A second page of the game in the same browser would write its own copy of the data back
  // over this one's: it says so and stays out.
  const second = await browser.newPage();
  await watchPolicy(second);
  await second.goto(base, { waitUntil: 'load' });
  await second.waitForFunction(() => !document.getElementById('loading').hidden &&
    document.getElementById('loading').textContent.includes('nicht'), { timeout: 15000 }).catch(() => {});
  const secondSays = await second.$eval('#loading', (e) => (e.hidden ? '' : e.textContent));
  check(secondSays.includes('anderen Fenster'), `a second page of the game stays out: "${secondSays}"`);
  check(await second.$$eval('#desk .window:not([hidden])', (ws) => ws.length === 0), 'a second page shows no window');
  await second.close();
  await chooseStart(1);
  await visible('#frmDaten');
  await hasRole('dialog', 'Personalien', 'personal data window');
  await hasRole('textbox', 'Name:', 'personal data window');
  await page.click('#datenOK');
  const empty = await messageBox('OK', 'msgbox-noname');
  same([empty.title, empty.text], ['Fehler Nr. 1.304E+09', 'Auch wenn Du keinen Namen hast, gib einfach etwas ein...'], 'OK without a name: the warning');
  await page.type('#txtName', PLAYER);
  await page.type('#txtGroesse', 'abc');
  const joke = await page.$eval('#txtGroesse', (e) => e.value);
  check(joke.length === 3 && joke !== 'abc', `a joke box shows its own text as typed: "${joke}"`);
  await shot('daten');
  await page.click('#datenOK');
  await visible('#frmMain');
  // (A moment after the keyboard left it, so that screen readers hear the move first.)
  check(await page.waitForFunction(() => document.getElementById('frmDaten').hidden, { timeout: 2000 }).then(() => true, () => false),
    'the personal data window is gone');

  await hasRole('region', 'DEMOVERSION - Mehr Infos auf: https://www.quibgame.example/', 'main window');
  await lacksRole('dialog', 'DEMOVERSION - Mehr Infos auf: https://www.quibgame.example/', 'main window');
  await hasPicture('Bild zur Frage', 'main window');
  // A menu item announces the key that works from everywhere, its function key: its letter
  // works only inside its open menu, and Alt with it reaches another menu or button.
  const shortcuts = await page.$$eval('#menuBar .popup [role=menuitem]',
    (items) => items.map((i) => `${i.id}=${i.getAttribute('aria-keyshortcuts') || ''}`));
  check(shortcuts.every((s) => /=(F\d+)?$/.test(s)) && shortcuts.includes('mnuBewertung=F9'),
    'menu items announce only their function keys: ' + shortcuts.join(' '));
  await hasRole('menubar', 'Menü', 'main window');
  await hasRole('menuitem', 'Datei', 'main window');
  await hasRole('radiogroup', 'Deine "schlaue" Antwort:', 'main window');
  await hasRole('button', 'Antworten', 'main window');
  await hasRole('checkbox', 'Mit Klick antworten', 'main window');
  await hasRole('status', 'Level', 'main window');
  await hasRole('status', 'IQ', 'main window');
  await compare(0, 'first question');
  await shot('main');
  // A long question and a long answer shrink, from 11 to 9 pixels, to fit as on the desktop.
  const before = await page.evaluate(async () => {
    const question = document.getElementById('lblFrage');
    const answer = document.querySelector('#answers label:not([hidden]) span');
    const texts = [question.textContent, answer.textContent];
    question.textContent = 'Erste Zeile der Frage\nzweite Zeile\ndritte Zeile\nund eine vierte Zeile';
    answer.textContent = 'Eine Antwort aus dreiundsiebzig Zeichen, die in zwei Zeilen umbrechen muss.';
    await new Promise((r) => setTimeout(r, 0));
    return texts;
  });
  const sizes = await page.evaluate(() => [getComputedStyle(document.getElementById('lblFrage')).fontSize,
    getComputedStyle(document.querySelector('#answers label:not([hidden]) span')).fontSize]);
  check(sizes.every((s) => parseFloat(s) < 11 && parseFloat(s) >= 9), 'a question of four lines and a long answer shrink: ' + sizes);
  same(await clippedCaptions(), [], 'a question of four lines and a long answer are not cut off');
  const back = await page.evaluate(async (texts) => {
    const question = document.getElementById('lblFrage');
    [question.textContent, document.querySelector('#answers label:not([hidden]) span').textContent] = texts;
    await new Promise((r) => setTimeout(r, 0));
    return getComputedStyle(question).fontSize;
  }, before);
  same(back, '11px', 'a short question again in the full size');
  same(await clippedCaptions(), [], 'first question: no question or answer cut off');
  // Tab order as on the desktop: the answers, "Antworten", "Mit Klick antworten", the view switch.
  const order = [];
  for (let i = 0; i < 3; ++i) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => document.activeElement.id || document.activeElement.name));
  }
  same(order, ['cmdAntworten', 'chkKlick', 'Option1'], 'Tab order from the answers');
  // Alt with a menu's letter opens it, Escape closes it again.
  await page.keyboard.down('Alt');
  await page.keyboard.press('KeyO');
  await page.keyboard.up('Alt');
  await hasRole('menu', 'Optionen', 'Alt+O');
  await hasRole('menuitem', 'Aktuelle Bewertung', 'Alt+O');
  await shot('main-menu');
  await page.keyboard.press('Escape');
  check(await page.$eval('#mnuOptionen .popup', (e) => e.hidden), 'Escape closes the menu');

  for (let i = 0; i < BEFORE_SAVE.length; ++i) await answer(BEFORE_SAVE[i], i + 1);

  // The inventory view and back.
  await page.click('#Option2');
  check(await page.$eval('#lstGegenstaende', (e) => !e.hidden), 'inventory view shows the list');
  await hasRole('listbox', 'Gegenstände', 'inventory view');
  await shot('main-inventory');
  await page.click('#Option1');

  // ---- save with F5 ----
  const saved = await screen();
  await page.keyboard.press('F5');
  await visible('#frmSAV');
  await page.evaluate(() => window.quib.idle());
  await hasRole('dialog', 'QuibGame - Spiel speichern', 'save window');
  await hasRole('textbox', 'Bezeichnung des Spiels', 'save window');
  await hasRole('listbox', 'Gespeicherte Spiele', 'save window');
  await page.type('#txtSAV', 'Beim Amt');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelectorAll('#lstSAV [role=option]').length === 1);
  check(true, 'the saved game is listed');
  // The same name again asks before it overwrites; No keeps it as it is.
  await page.click('#txtSAV', { clickCount: 3 });
  await page.type('#txtSAV', 'Beim Amt');
  await page.click('#savOK');
  // While the question is open the windows behind it take no keys: a click beside the buttons
  // and Tab keep the keyboard in the box (Enter behind it would start a second decision).
  await visible('#msgBox');
  await page.mouse.click(3, 3);
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  check(await page.evaluate(() => document.getElementById('msgBox').contains(document.activeElement)),
    'the Yes/No box keeps the keyboard after a click beside it and Shift+Tab');
  await page.keyboard.press('Tab');   // back to "Ja", as the box opened
  const overwrite = await messageBox('Nein', 'msgbox-overwrite');
  same([overwrite.title, overwrite.text, overwrite.buttons], ['Warnung Nr. 21f', 'Gespeichertes Spiel überschreiben?', ['Ja', 'Nein']], 'saving under a listed name asks first');
  await shot('sav-save');
  await page.click('#savClose');
  await page.waitForFunction(() => document.getElementById('frmSAV').hidden);

  // ---- reload: the save is in IndexedDB ----
  await startWindow(null);
  await chooseStart(2);
  await visible('#frmSAV');
  await page.evaluate(() => window.quib.idle());
  await hasRole('dialog', 'QuibGame - Spiel laden', 'start-up load window');
  check(await page.$eval('#savClose', (e) => e.disabled), 'start-up load: "Schliessen" disabled before a load');
  const names = await page.$$eval('#lstSAV [role=option]', (os) => os.map((o) => o.textContent));
  same(names, ['Beim Amt'], 'the save survived the reload');
  await shot('sav-startload');
  await page.click('#lstSAV [role=option]');
  await page.click('#savOK');
  await page.waitForFunction(() => !document.getElementById('savClose').disabled);
  await page.click('#savClose');
  await visible('#frmMain');
  const loaded = await screen();
  same(loaded, saved, 'the loaded game shows what was saved');

  // ---- load with F4 ----
  await page.keyboard.press('F4');
  await visible('#frmSAV');
  await page.evaluate(() => window.quib.idle());
  await hasRole('dialog', 'QuibGame - Spiel laden', 'load window');
  await hasRole('option', 'Beim Amt', 'load window');
  await shot('sav-load');
  await page.click('#savOK');
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'savClose');
  await page.click('#savClose');
  await compare(BEFORE_SAVE.length, 'after F4 load');

  // ---- the other windows ----
  const windows = [
    ['Statistik', 'frmStatistik', 'Statistik zum coolsten Game aller Games', 'statistik'],
    ['Aktuelle Bewertung', 'frmBewertung', 'Aktuelle Bewertung', 'bewertung'],
    ['Informationen zum QuibGame', 'frmInfo', 'Informationen zum QuibGame', 'info'],
    ['Spielbeschreibung', 'frmHelp', 'Spielanleitung', 'help'],
  ];
  for (const [item, id, title, name] of windows) {
    await page.click('#frmMain .title');   // the main window active hides the others
    const menu = item === 'Statistik' || item === 'Aktuelle Bewertung' ? 'mnuOptionen' : 'mnuHilfe';
    await page.click(`#${menu} > button`);
    await hasRole('menu', menu === 'mnuOptionen' ? 'Optionen' : 'Hilfe', 'menu open');
    await page.evaluate((label) => {
      [...document.querySelectorAll('#menuBar [role=menu] button')].find((b) => b.textContent.replace(/F\d$/, '') === label).click();
    }, item);
    await visible('#' + id);
    await hasRole('dialog', title, item);
    if (id === 'frmInfo') await hasPicture('Programmsymbol', item);
    await shot(name);
  }
  // The play counters of the first visit were kept across the reload.
  const stats = await page.$$eval('#lblAnzahl, #lblAntworten', (es) => es.map((e) => e.textContent));
  same(stats, ['QuibGame wird nun zum  2. Mal gespielt.',
    `Ausserdem hat Quib schon  ${BEFORE_SAVE.length} dumme Antworten von sich gegeben.`], 'statistics count both visits');

  // A secondary window closed with the keyboard gives it back where it was taken from.
  await page.focus('#cmdAntworten');
  await page.keyboard.press('F9');
  await visible('#frmBewertung');
  check(await page.evaluate(() => document.activeElement.id) === 'bwOK', 'F9: the rating window has the keyboard on OK');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('frmBewertung').hidden);
  same(await page.evaluate(() => document.activeElement.id), 'cmdAntworten', 'closing the rating window gives the keyboard back to Antworten');

  // ---- every secondary window: Tab, Escape, F5 and F1 inside it, OK, the close box ----
  await watchKeys();
  const secondaries = [
    // window, how it opens from the main window, OK, what its close box does
    { id: 'frmSAV', key: 'F5', ok: null, closeBox: 'end' },
    { id: 'frmHighScore', item: ['mnuOptionen', 'mnuOptionenHighscore'], ok: 'hsOK', closeBox: 'unload' },
    { id: 'frmBewertung', key: 'F9', ok: 'bwOK', closeBox: 'unload' },
    { id: 'frmStatistik', item: ['mnuOptionen', 'mnuOptStatistik'], ok: 'statOK', closeBox: 'unload' },
    { id: 'frmInfo', item: ['mnuHilfe', 'mnuHilfeInfo'], ok: 'infoOK', closeBox: null },
    { id: 'frmHelp', item: ['mnuHilfe', 'mnuHilfeSpielbeschreibung'], ok: 'helpOK', closeBox: 'unload' },
  ];
  const openFromMain = async (w) => {
    await page.focus('#cmdAntworten');
    if (w.key) await page.keyboard.press(w.key);
    else { await page.click(`#${w.item[0]} > button`); await page.click('#' + w.item[1]); }
    await visible('#' + w.id);
    await page.evaluate(() => window.quib.idle());
  };
  for (const w of secondaries) {
    await openFromMain(w);
    // Tab and Shift+Tab go round the window's own controls (Shift+Tab from the save window's OK
    // once reached the main window, which then hid the save window).
    const stays = [];
    for (const shift of [false, true]) {
      if (w.id === 'frmSAV') await page.focus('#savOK');
      for (let i = 0; i < 8; ++i) {
        if (shift) await page.keyboard.down('Shift');
        await page.keyboard.press('Tab');
        if (shift) await page.keyboard.up('Shift');
        stays.push(await insideWindow(w.id));
      }
    }
    check(stays.every(Boolean), `${w.id}: Tab and Shift+Tab stay inside the window`);
    await page.keyboard.press('Escape');
    await page.keyboard.press('F5');
    await page.keyboard.press('F1');
    await keysKept(`${w.id}: F5 and F1`);
    check(await page.evaluate((id) => !document.getElementById(id).hidden && document.getElementById('frmHelp').hidden === (id !== 'frmHelp'), w.id) &&
      await insideWindow(w.id), `${w.id}: Escape, F5 and F1 change no window and leave the keyboard in it`);
    if (w.ok) {
      await page.click('#' + w.ok);
      await page.waitForFunction((id) => document.getElementById(id).hidden, {}, w.id);
      same(await activeId(), 'cmdAntworten', `${w.id}: OK gives the keyboard back to Antworten`);
    }
    if (w.closeBox === 'unload') {
      await openFromMain(w);
      await page.evaluate((id) => { document.getElementById(id).style.left = '3px'; }, w.id);
      await page.click(`#${w.id} .close`);
      await page.waitForFunction((id) => document.getElementById(id).hidden, {}, w.id);
      same(await activeId(), 'cmdAntworten', `${w.id}: the close box gives the keyboard back to Antworten`);
      await openFromMain(w);
      const at = await placeOf(w.id);
      check(Math.abs(at.left - at.centred) <= 1, `${w.id}: after its close box it is loaded anew, centred (${at.left} for ${at.centred})`);
    } else if (w.id === 'frmSAV') {
      await page.click('#savClose');
      await page.waitForFunction(() => document.getElementById('frmSAV').hidden);
    }
    await page.click('#frmMain .title');
  }

  // IndexedDB slowed down from here to the first answer after it: what a decision draws must not
  // come back over an answer given while its files are still being written (F2, No, an answer).
  await page.evaluate(() => {
    const fsys = window.quib.host.FS;
    const sync = fsys.syncfs;
    window.quib.fastSync = sync;
    fsys.syncfs = (populate, done) => setTimeout(() => sync.call(fsys, populate, done), 1500);
  });
  // New game asks first ("Tatsächlich?"); No changes nothing.
  await page.click('#frmMain .title');
  await page.keyboard.press('F2');
  await visible('#msgBox');
  await page.keyboard.press('F5');
  await page.keyboard.press('F1');
  await keysKept('F5 and F1 in a message box');
  check(await messageOpen() && await page.$eval('#frmHelp', (e) => e.hidden), 'F5 and F1 in a message box change nothing');
  const neu = await messageBox('Nein', 'msgbox-newgame');
  same([neu.text, neu.buttons], ['Tatsächlich?', ['Ja', 'Nein']], 'F2 asks before a new game');
  await compare(BEFORE_SAVE.length, 'new game answered No');

  // ---- to game over ----
  for (let i = 0; i < AFTER_LOAD.length; ++i) {
    await answer(AFTER_LOAD[i], BEFORE_SAVE.length + i + 1);
    if (i === 0) await page.evaluate(() => { window.quib.host.FS.syncfs = window.quib.fastSync; });
  }
  check(native[native.length - 1].outcome === 'game_over', 'the native play ends in game over');
  await shot('main-gameover');

  await page.click('#mnuOptionen > button');
  await page.click('#mnuOptionenHighscore');
  await visible('#frmHighScore');
  await hasRole('dialog', 'HighScore', 'high-score window');
  await hasRole('listbox', 'Bestenliste', 'high-score window');
  // As wide as on the desktop: 2895 twips, 193 pixels.
  same(await page.$eval('#lstHighScore', (e) => e.getBoundingClientRect().width), 193, 'the high-score list\'s width');
  const lines = await page.$$eval('#lstHighScore [role=option]', (os) => os.map((o) => o.textContent));
  check(lines.some((l) => l.includes(PLAYER)), 'the player is in the high-score list: ' + JSON.stringify(lines));
  const row = lines.findIndex((l) => l.includes(PLAYER));
  await page.click(`#lstHighScore [role=option]:nth-child(${row + 1})`);
  const rating = await page.$eval('#hsLabel', (e) => e.textContent);
  check(rating.length > 0, `the selected score's rating: "${rating}"`);
  await pictureShows('#hsBild', 'the selected score\'s rating');
  await shot('highscore');

  // However often the windows were raised (at every activation), a message box is over them.
  await page.evaluate(() => {
    for (let i = 0; i < 200; ++i) raise(document.getElementById('frmMain'));
    window.probeBox = messageBox('Probe', '', 1, false);
  });
  await visible('#msgBox');
  check(await page.evaluate(() => {
    // (The inert desk is passed over by hit testing: what is drawn on top is asked without it.)
    const desk = document.getElementById('desk');
    const r = document.getElementById('msgBox').getBoundingClientRect();
    desk.inert = false;
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    desk.inert = true;
    return document.getElementById('msgBox').contains(hit);
  }), 'a message box is over a window raised 200 times');
  await messageBox('OK');
  await page.evaluate(() => window.probeBox);

  // "Beenden": the "Adio" question, the goodbye, the end of the run.
  await page.click('#frmMain .title');
  await page.click('#mnuDatei > button');
  await page.click('#mnuDateiBeenden');
  const adio = await messageBox('Ja', 'msgbox-quit');
  same([adio.title, adio.buttons], ['Adio', ['Ja', 'Nein']], 'Beenden asks first');
  const bye = await messageBox('OK', 'msgbox-goodbye');
  check(bye.text.startsWith('Danke fürs Spielen'), 'the goodbye message');
  await visible('#ended');
  check(await page.$$eval('#desk .window:not([hidden])', (ws) => ws.length === 0), 'no window is left after the end');

  check(pageErrors.length === 0, 'no errors on the page' + (pageErrors.length ? ': ' + pageErrors.join(' | ') : ''));

  // The engine's times, for the benchmark.
  const times = await page.evaluate(() => ({ boot: window.quib.bootMs, first: window.quib.firstQuestionMs, answers: window.quib.answerMs }));
  console.log(`     boot ${times.boot.toFixed(0)} ms, first FillInForm ${times.first.toFixed(2)} ms, answers ${times.answers.map((t) => t.toFixed(2)).join(' ')} ms`);

  // ---- the site's data never replaces what the player's game wrote ----
  const fileBytes = (p) => page.evaluate((p) => {
    try { return Array.from(window.quib.host.FS.readFile(p)).join(','); } catch (e) { return null; }
  }, p);
  const dataNames = () => page.evaluate(() => window.quib.host.FS.readdir('/quib/data'));
  const ours = { hs: await fileBytes('/quib/data/HighScr1.qib'), sav: await fileBytes('/quib/data/QuibGame.Sav'),
    ini: await fileBytes('/quib/config/QuibGame.Ini') };
  check(ours.hs !== null && ours.sav !== null && ours.ini !== null, 'high scores, saves and settings are in the data');
  const manifest = JSON.parse(fs.readFileSync(path.join(root, 'data', 'manifest.json'), 'utf8'));
  // A site that lists the game's own files in other letter case, as content and as seed.
  overrides.set('/data/manifest.json', JSON.stringify({ content: [...manifest.content, 'HIGHSCR1.QIB', 'QUIBGAME.SAV'],
    seed: [...(manifest.seed || []), 'highscr1.qib', 'Items.sav'] }));
  for (const n of ['HIGHSCR1.QIB', 'QUIBGAME.SAV', 'highscr1.qib', 'Items.sav']) overrides.set('/data/' + n, 'not the player\'s');
  await startWindow(null);
  same([await fileBytes('/quib/data/HighScr1.qib'), await fileBytes('/quib/data/QuibGame.Sav')], [ours.hs, ours.sav],
    'a site naming the saves and high scores in other case leaves the player\'s');
  const listed = await dataNames();
  check(!listed.some((n) => ['HIGHSCR1.QIB', 'QUIBGAME.SAV', 'highscr1.qib', 'Items.sav'].includes(n)),
    'no second copy beside them: ' + JSON.stringify(listed));
  // A manifest naming a file outside the data folder: a clear message, nothing written.
  overrides.clear();
  overrides.set('/data/manifest.json', JSON.stringify({ content: ['Level000.qib', '../config/QuibGame.Ini'], seed: [] }));
  overrides.set('/config/QuibGame.Ini', 'not settings');
  await page.goto(base, { waitUntil: 'load' });
  // Settled: the message, or (wrongly) a booted game or a box of it.
  await page.waitForFunction(() => !document.getElementById('loading').hidden &&
    document.getElementById('loading').textContent.includes('nicht') ||
    window.quib.bootMs > 0 || !document.getElementById('modalLayer').hidden, { timeout: 15000 });
  const shown = await page.$eval('#loading', (e) => (e.hidden ? '' : e.textContent));
  check(shown.includes('data/manifest.json') && shown.includes('../config/QuibGame.Ini'), `a hostile manifest: "${shown}"`);
  // (The visit before may have counted itself in them; their size is the record's.)
  const ini = await fileBytes('/quib/config/QuibGame.Ini');
  check(ini !== null && ini.split(',').length === ours.ini.split(',').length,
    'a hostile manifest leaves the settings file alone');
  overrides.clear();

  // ---- a picture of each kind shows under the policy, by the site's URL ----
  // Tiny pictures beside the demo's BMPs; the second visit names one in other letter case, which
  // the data folder keeps from the first (the URL must be the site's name). A file in the data
  // folder that the site does not list is not shown.
  const tiny = {
    'QuibPics/Probe.png': 'iVBORw0KGgoAAAANSUhEUgAAAAIAAAABAQMAAADO7O3JAAAAA1BMVEXAMCDS/b2hAAAACklEQVQI12NgAAAAAgAB4iG8MwAAAABJRU5ErkJggg==',
    'QuibPics/Probe.gif': 'R0lGODlhAgABAPAAAMAwIAAAACH5BAAAAAAALAAAAAACAAEAAAICBAoAOw==',
    'QuibPics/Probe.jpg': '/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUGCQgKCgkICQkKDA8MCgsOCwkJDRENDg8QEBEQCgwSExIQEw8QEBD/2wBDAQMDAwQDBAgEBAgQCwkLEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBD/wAARCAABAAIDAREAAhEBAxEB/8QAFAABAAAAAAAAAAAAAAAAAAAAB//EABQQAQAAAAAAAAAAAAAAAAAAAAD/xAAVAQEBAAAAAAAAAAAAAAAAAAAHCP/EABQRAQAAAAAAAAAAAAAAAAAAAAD/2gAMAwEAAhEDEQA/ABcVLDf/2Q==',
  };
  const bmp = manifest.content.find((n) => /\.bmp$/i.test(n));
  const pictureCases = [
    // visit, data folder name, kind, the URL it must show as ('' none)
    [1, 'QuibPics/Probe.png', 'PNG', 'data/QuibPics/Probe.png'],
    [1, 'QuibPics/Probe.gif', 'GIF', 'data/QuibPics/Probe.gif'],
    [1, 'QuibPics/Probe.jpg', 'JPEG', 'data/QuibPics/Probe.jpg'],
    [1, bmp, 'BMP', 'data/' + bmp],
    [2, 'QuibPics/Probe.png', 'PNG', 'data/QuibPics/PROBE.PNG'],
    [2, 'QuibPics/Probe.gif', 'GIF', ''],
  ];
  const served = [tiny, { 'QuibPics/PROBE.PNG': tiny['QuibPics/Probe.png'] }];
  for (const visit of [1, 2]) {
    const files = served[visit - 1];
    overrides.set('/data/manifest.json', JSON.stringify({ content: [...manifest.content, ...Object.keys(files)], seed: manifest.seed || [] }));
    for (const [n, b64] of Object.entries(files)) overrides.set('/data/' + n, Buffer.from(b64, 'base64'));
    await startWindow(null);
    const cases = pictureCases.filter((c) => c[0] === visit);
    const shown = await page.evaluate((cases) => Promise.all(cases.map(async ([, name, kind]) => {
      const url = pictureUrl('/quib/data/' + name, kind);
      if (!url) return ['', 0];
      const img = new Image();
      img.src = url;
      await img.decode().catch(() => {});
      return [url, img.naturalWidth];
    })), cases);
    same(shown.map((r) => r[0]), cases.map((c) => c[3]), `visit ${visit}: the pictures' URLs`);
    cases.forEach(([, name, kind, url], i) => check(!url || shown[i][1] > 0,
      `visit ${visit}: ${name} (${kind}) drawn, ${shown[i][1]} pixels wide`));
  }
  // Both policies are in force: a data: picture is refused, and the refusal is seen once for
  // the meta element's and once for the header's.
  const seen = violations.length;
  const errorsSeen = pageErrors.length;
  const refused = await page.evaluate(async (gif) => {
    const img = new Image();
    img.src = 'data:image/gif;base64,' + gif;
    await img.decode().catch(() => {});
    await new Promise((r) => setTimeout(r, 100));
    return img.naturalWidth;
  }, tiny['QuibPics/Probe.gif']);
  check(refused === 0 && violations.length === seen + 2 && violations.slice(seen).every((v) => v.startsWith('img-src data')),
    `a data: picture is refused under the policy: ${JSON.stringify(violations.slice(seen))}`);
  violations.splice(seen);
  pageErrors.splice(errorsSeen, Infinity, ...pageErrors.slice(errorsSeen).filter((e) => !/Content Security Policy/i.test(e)));
  overrides.clear();
  // ---- the start window's picture before the engine ----
  // The engine's code held back by the network: the start window and its picture are on screen
  // meanwhile, the loading is said to screen readers, and the keys pressed then stay in the page.
  // Past the service worker, which would give the engine it keeps at once.
  await page.setBypassServiceWorker(true);
  // A slow start picture: until it is drawn, the page is the start window alone, and only
  // boot.js has run; the other windows and scripts come once it is on the screen.
  delays.set('/splash.png', 600);
  await page.goto(base, { waitUntil: 'domcontentloaded' });
  const beforePicture = await page.evaluate(() => ({
    picture: document.getElementById('imgIntro').complete,
    windows: [...document.querySelectorAll('#desk section')].map((s) => s.id),
    scripts: [...document.scripts].map((s) => s.getAttribute('src')),
    keysHeld: typeof holdingKeys === 'boolean' && holdingKeys,
  }));
  same(beforePicture, { picture: false, windows: ['frmIntro'], scripts: ['boot.js'], keysHeld: true },
    'before its picture is drawn, the page is the start window alone, with the keys held');
  await page.waitForFunction(() => document.getElementById('frmMain'), { timeout: 15000 });
  check(await page.evaluate(() => document.getElementById('imgIntro').complete && !document.getElementById('later')),
    'the other windows come in place of their template once the picture is there');
  await page.evaluate(() => window.quib.ready);
  delays.clear();
  delays.set('/quibgame.wasm', 1500);
  await page.goto(base, { waitUntil: 'domcontentloaded' });
  await visible('#frmIntro');
  await watchKeys();
  await page.keyboard.press('F5');
  await keysKept('F5 while the engine loads', 1);
  const early = await page.evaluate(() => ({
    engine: !!window.quib.host,
    picture: document.getElementById('imgIntro').complete && document.getElementById('imgIntro').naturalWidth > 0,
    choices: !document.getElementById('introOK').closest('[hidden]'),
    status: [document.getElementById('loading').getAttribute('role'), document.getElementById('loading').hidden,
      document.getElementById('loading').textContent],
  }));
  same(early, { engine: false, picture: true, choices: false, status: ['status', false, 'QuibGame wird geladen…'] },
    'the start window shows its picture while the engine loads');
  await page.evaluate(() => window.quib.ready);
  delays.clear();
  await page.setBypassServiceWorker(false);
  await visible('#introOK');
  // Before any script has run, the start window stands where the script then places it.
  const placed = (p) => p.$eval('#frmIntro', (w) => {
    const r = w.getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
  });
  const noScript = await browser.newPage();
  await noScript.setJavaScriptEnabled(false);
  await noScript.goto(base, { waitUntil: 'load' });
  const [markup, scripted] = [await placed(noScript), await placed(page)];
  await noScript.close();
  check(markup.every((v, i) => Math.abs(v - scripted[i]) <= 1),
    `the start window stands in the markup where the script places it: ${markup} / ${scripted}`);
  check(await page.$eval('#loading', (e) => e.hidden), 'the loading status is gone with the engine up');
  await chooseStart(1);
  await visible('#frmDaten');

  // ---- the rating window unloaded by its close box; the main window's close box ends ----
  await startWindow(null);
  await watchKeys();
  // The start and personal data windows keep Tab and the game's keys too.
  const keepsKeys = async (id) => {
    const stays = [];
    for (let i = 0; i < 8; ++i) {
      await page.keyboard.press('Tab');
      stays.push(await insideWindow(id));
    }
    check(stays.every(Boolean), `${id}: Tab stays inside the window`);
    await page.keyboard.press('F5');
    await page.keyboard.press('F1');
    await keysKept(`${id}: F5 and F1`);
  };
  await page.focus('#introOK');
  await keepsKeys('frmIntro');
  await chooseStart(1);
  await visible('#frmDaten');
  await keepsKeys('frmDaten');
  check(await page.waitForFunction(() => document.getElementById('frmIntro').hidden, { timeout: 2000 }).then(() => true, () => false),
    'the start window stays hidden');
  await page.type('#txtName', PLAYER);
  await page.click('#datenOK');
  await visible('#frmMain');
  await page.keyboard.press('F9');
  await visible('#frmBewertung');
  await page.click('#bwIQ');
  check(await page.$eval('#bwIQ', (e) => e.textContent) !== 'Command1', 'the IQ button shows the new IQ');
  await page.click('#frmBewertung .close');
  await page.waitForFunction(() => document.getElementById('frmBewertung').hidden);
  await page.keyboard.press('F9');
  await visible('#frmBewertung');
  same(await page.$eval('#bwIQ', (e) => [e.textContent, e.getAttribute('aria-label')]),
    ['Command1', 'Command1, IQ um eins erhöhen'], 'reopened after its close box, the rating window is as loaded');
  await page.click('#frmMain .title');

  // IndexedDB refuses the write after an answer: the player is told, as a file error.
  await page.evaluate(() => {
    const fsys = window.quib.host.FS;
    window.quib.workingSync = fsys.syncfs;
    fsys.syncfs = (populate, done) => setTimeout(() => done(new Error('Platte voll')), 0);
  });
  await page.click('#answers label:not([hidden]) input');
  await page.click('#cmdAntworten');
  let storeBox = null;
  for (let i = 0; i < 4 && !storeBox; ++i) {   // the answer's own boxes come first
    await visible('#msgBox');
    const title = await page.$eval('#msgTitle', (e) => e.textContent);
    const box = await messageBox(await page.$eval('#msgButtons button', (b) => b.textContent));
    if (title === 'QuibGame - Dateifehler') storeBox = box;
  }
  await page.evaluate(() => { window.quib.host.FS.syncfs = window.quib.workingSync; });
  same(storeBox && storeBox.text, 'Die Spieldaten konnten nicht im Browser gespeichert werden: sein Speicher ' +
    'für diese Seite ist gestört oder voll.' +
    '\n\nSpielstände, HighScores und Statistik dieser Sitzung gehen verloren, wenn die Seite geschlossen wird.',
  'a failed write to IndexedDB is said as a file error');
  await page.click('#frmMain .title');
  await page.click('#frmMain .close');
  await visible('#ended');
  check(await page.$$eval('#desk .window:not([hidden])', (ws) => ws.length === 0), 'the main window\'s close box ends the run');
  // The console says "Refused to ..." for a breach as well.
  const refusals = pageErrors.filter((e) => /Content Security Policy/i.test(e));
  check(violations.length === 0 && refusals.length === 0,
    'no breach of the Content-Security-Policy: ' + JSON.stringify([...violations, ...refusals]));

} catch (e) {
  console.log('FAIL ' + (e.stack || e));
  failures++;
  await shot('failure').catch(() => {});
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

console.log(failures ? `${failures} check(s) failed` : 'all checks passed');
process.exit(failures ? 1 : 0);
