// The web player on an emulated phone and tablet (Chromium's mobile emulation: a viewport of the
// device's width, touch, device pixels), played by taps only: from the start window through the
// personal data, answers by "Antworten" and by "Mit Klick antworten", a save and a load through
// the menu, to game over, then the high scores, the rating, the statistics, the help and info
// windows and the end. Each screen after an answer must equal what `quibgame-level play --json`
// shows; in every window the visible text is 16 pixels or more, every visible control 44 x 44
// pixels or more, and nothing scrolls sideways. The phone is turned with a typed name and a
// selected saved game on show. Every window is photographed on both devices.
//
//   node phone.mjs SITE SHOTS QUIBGAME_LEVEL DATA_FOLDER
// Environment: CHROMIUM (default /usr/bin/chromium).
import path from 'node:path';
import fs from 'node:fs';
import { checks, launchChromium, nativePlay, mainScreen, nativeScreen } from './testlib.mjs';
import { serve } from './sites_lib.mjs';

const [site, shots, levelTool, dataFolder] = process.argv.slice(2);
if (!site || !shots || !levelTool || !dataFolder) {
  console.error('usage: node phone.mjs SITE SHOTS QUIBGAME_LEVEL DATA_FOLDER');
  process.exit(2);
}
fs.mkdirSync(shots, { recursive: true });

const PLAYER = 'Tippspieler';
// The third is refused (no Wartemarke yet); after the save and load: back to the corridor, room
// 0815, give up: game over.
const ANSWERS = [2, 1, 3, 1, 3, 3, 4];
const SAVE_AFTER = 4;
// From this answer on, a tap on the answer answers ("Mit Klick antworten").
const BY_CLICK_FROM = 2;
const native = nativePlay(levelTool, dataFolder, ANSWERS, PLAYER);

const DEVICES = [
  { name: 'phone', width: 390, height: 844, deviceScaleFactor: 2 },
  { name: 'tablet', width: 768, height: 1024, deviceScaleFactor: 2 },
];

const t = checks();
const server = await serve(path.resolve(site));
const base = server.base;
const browser = await launchChromium('quib-phone-');

// What in sight is too small or too wide: visible text under 16 pixels, visible controls under
// 44 x 44 (an option button or check box by its label, which takes the tap), and any sideways
// scrolling of the page or of a window.
function misfits(page) {
  return page.evaluate(() => {
    const shown = (el) => !el.closest('[hidden], .sr') && el.getClientRects().length > 0 &&
      getComputedStyle(el).visibility !== 'hidden';
    const name = (el) => (el.id ? '#' + el.id : el.tagName.toLowerCase() + (el.className ? '.' + el.className : '')) +
      ' "' + (el.textContent || el.value || '').trim().slice(0, 30) + '"';
    const out = [];
    for (const el of document.querySelectorAll('body *')) {
      if (!shown(el) || ['SCRIPT', 'STYLE'].includes(el.tagName)) continue;
      const text = [...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim()) ||
        (el.tagName === 'INPUT' && el.type === 'text');
      const size = parseFloat(getComputedStyle(el).fontSize);
      if (text && size < 16) out.push(`text ${size}px: ${name(el)}`);
    }
    const controls = document.querySelectorAll('button, input, [role=option], [role=listbox], [role=menuitem]');
    for (const c of controls) {
      const el = c.matches('input[type=radio], input[type=checkbox]') ? c.closest('label') || c : c;
      if (!shown(el) || (c.tagName === 'INPUT' && c.type === 'file')) continue;
      const r = el.getBoundingClientRect();
      if (r.width < 43.5 || r.height < 43.5) out.push(`control ${Math.round(r.width)}x${Math.round(r.height)}: ${name(el)}`);
    }
    const page = document.scrollingElement;
    if (page.scrollWidth > window.innerWidth) out.push(`the page scrolls sideways: ${page.scrollWidth} > ${window.innerWidth}`);
    for (const w of document.querySelectorAll('.window')) {
      if (!shown(w)) continue;
      const r = w.getBoundingClientRect();
      if (w.scrollWidth > w.clientWidth + 1 || r.left < -0.5 || r.right > window.innerWidth + 0.5)
        out.push(`${w.id} is wider than the screen: ${Math.round(r.left)}..${Math.round(r.right)}, content ${w.scrollWidth}`);
    }
    return out;
  });
}

async function play(device) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  const viewport = { width: device.width, height: device.height, deviceScaleFactor: device.deviceScaleFactor,
    isMobile: true, hasTouch: true };
  await page.setViewport(viewport);
  const visible = (sel) => page.waitForSelector(sel, { visible: true, timeout: 15000 });
  const hidden = (sel) => page.waitForSelector(sel, { hidden: true, timeout: 15000 });
  const what = (s) => `${device.name}: ${s}`;
  // Every window is checked and photographed where it first shows.
  const seen = async (shotName) => {
    t.same(await misfits(page), [], what(`${shotName} fits the screen`));
    // (Pictures decoded first: a rating's picture arrives after its line is selected.)
    await page.waitForFunction(() => [...document.querySelectorAll('img')].every((img) =>
      img.closest('[hidden]') || !img.getAttribute('src') || (img.complete && img.naturalWidth > 0)), { timeout: 5000 });
    // From the page's top (a tap may have scrolled it): the window in front is there, not below
    // one on its way out.
    const top = await page.evaluate(() => {
      window.scrollTo(0, 0);
      const el = document.elementFromPoint(window.innerWidth / 2, 2);
      return el && el.closest('.window, #modalLayer, #ended') ? '' : (el ? el.id || el.tagName : 'nothing');
    });
    t.same(top, '', what(`${shotName}: a window at the top of the page`));
    await page.screenshot({ path: path.join(shots, `${device.name}-${shotName}.png`) });
  };
  const tapText = async (sel, text) => {
    const handle = await page.evaluateHandle((sel, text) =>
      [...document.querySelectorAll(sel)].find((b) => b.textContent.replace(/F\d+$/, '') === text), sel, text);
    await handle.asElement().tap();
  };
  // The message box on show, answered by a tap on `button`.
  const box = async (button, shotName) => {
    await visible('#msgBox');
    const text = await page.$eval('#msgText', (e) => e.textContent);
    if (shotName) await seen(shotName);
    const closed = await page.evaluate(() => window.quib.boxesClosed);
    await tapText('#msgButtons button', button);
    await page.waitForFunction((n) => window.quib.boxesClosed > n, {}, closed);
    return text;
  };
  const boxOpen = () => page.evaluate(() => !document.getElementById('modalLayer').hidden);
  const compare = async (step, s) => {
    const web = await mainScreen(page);
    delete web.shownText;
    t.same(web, nativeScreen(native[step]), what(`${s}: same screen as play --json step ${step}`));
  };
  // A command of the menu bar by taps: its menu, then the command in the list it opens.
  const command = async (menu, item, shotName) => {
    await page.tap(`#${menu} > button`);
    await visible(`#${menu} .popup`);
    if (shotName) await seen(shotName);
    await page.tap('#' + item);
  };

  // ---- the start window ----
  await page.goto(base, { waitUntil: 'load' });
  await page.evaluate(() => window.quib.ready);
  t.check(await page.evaluate(() => matchMedia(document.getElementById('desk').dataset.narrow).matches),
    what('the narrow layout is on'));
  await visible('#introOK');
  await seen('start');
  await page.tap('#introOptions label:nth-child(2)');
  await page.tap('#introOK');

  // ---- personal data: OK without a name, then the name typed; the phone turned meanwhile ----
  await visible('#frmDaten');
  await page.tap('#datenOK');
  t.same(await box('OK', 'msgbox'), 'Auch wenn Du keinen Namen hast, gib einfach etwas ein...', what('OK without a name warns'));
  await page.tap('#txtName');
  await page.keyboard.type(PLAYER);
  await seen('daten');
  if (device.name === 'phone') {
    for (const [width, height] of [[device.height, device.width], [device.width, device.height]]) {
      await page.setViewport({ ...viewport, width, height });
      await page.waitForFunction((w) => window.innerWidth === w, {}, width);
      t.same(await page.evaluate(() => [document.getElementById('frmDaten').hidden, document.getElementById('txtName').value]),
        [false, PLAYER], what(`turned to ${width}x${height}: the window and the typed name stay`));
      if (width > height) {
        await seen('daten-landscape');
        // The on-screen keyboard opening shrinks the visual viewport: the field with the keyboard
        // is brought back into sight.
        const inSight = await page.evaluate(async () => {
          window.scrollTo(0, document.scrollingElement.scrollHeight);
          const field = document.getElementById('txtName');
          const before = field.getBoundingClientRect().bottom <= 0;
          visualViewport.dispatchEvent(new Event('resize'));
          const r = field.getBoundingClientRect();
          return [before, r.top >= 0 && r.bottom <= window.innerHeight];
        });
        t.same(inSight, [true, true], what('the keyboard opening brings the name field scrolled away back into sight'));
      }
    }
  }
  await page.tap('#datenOK');
  await visible('#frmMain');
  await compare(0, 'first question');
  await seen('main');

  // ---- answers: a tap on the answer and on "Antworten", then a tap on the answer alone ----
  const answer = async (i) => {
    const step = i + 1;
    const before = await page.evaluate(() => window.quib.answered);
    if (i === BY_CLICK_FROM) {
      await page.tap('#chkKlick');
      t.check(await page.$eval('#chkKlick', (e) => e.checked), what('"Mit Klick antworten" is on'));
    }
    await page.tap(`#answers label:nth-child(${ANSWERS[i]})`);
    if (i < BY_CLICK_FROM) await page.tap('#cmdAntworten');
    const settled = () => page.waitForFunction((n) => window.quib.answered > n ||
      !document.getElementById('modalLayer').hidden, {}, before);
    await settled();
    const messages = [];
    while (await boxOpen()) {
      messages.push(await box('OK', step === 3 ? 'msgbox-refused' : null));
      await settled();
    }
    t.same(messages, native[step].messages.map((m) => m.replace(/\r\n?/g, '\n')), what(`answer ${ANSWERS[i]}: messages as step ${step}`));
    await compare(step, `answer ${ANSWERS[i]}`);
  };
  for (let i = 0; i < SAVE_AFTER; ++i) await answer(i);
  await page.tap('#Option2');
  await visible('#lstGegenstaende');
  await seen('main-inventory');
  await page.tap('#Option1');

  // ---- save and load through the menu ----
  await command('mnuDatei', 'mnuDateiSichern', 'menu');
  await visible('#frmSAV');
  await page.evaluate(() => window.quib.idle());
  await page.tap('#txtSAV');
  await page.keyboard.type('Unterwegs');
  await page.tap('#savOK');
  await page.waitForFunction(() => document.querySelectorAll('#lstSAV [role=option]').length === 1);
  await seen('sav-save');
  await page.tap('#savClose');
  await hidden('#frmSAV');
  await command('mnuDatei', 'mnuDateiLaden');
  await visible('#frmSAV');
  await page.evaluate(() => window.quib.idle());
  await page.tap('#lstSAV [role=option]');
  const selected = () => page.$$eval('#lstSAV [aria-selected=true]', (os) => os.map((o) => o.textContent));
  t.same(await selected(), ['Unterwegs'], what('the saved game is selected by a tap'));
  await seen('sav-load');
  if (device.name === 'phone') {
    for (const [width, height] of [[device.height, device.width], [device.width, device.height]]) {
      await page.setViewport({ ...viewport, width, height });
      await page.waitForFunction((w) => window.innerWidth === w, {}, width);
      t.same([await page.$eval('#frmSAV', (e) => e.hidden), await selected()], [false, ['Unterwegs']],
        what(`turned to ${width}x${height}: the load window and its selection stay`));
      if (width > height) await seen('sav-load-landscape');
    }
  }
  await page.tap('#savOK');
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'savClose');
  await page.tap('#savClose');
  await hidden('#frmSAV');
  await compare(SAVE_AFTER, 'after the load');

  // ---- to game over ----
  for (let i = SAVE_AFTER; i < ANSWERS.length; ++i) await answer(i);
  t.check(native[native.length - 1].outcome === 'game_over', 'the native play ends in game over');

  // ---- high scores, rating, statistics, help, info ----
  await command('mnuOptionen', 'mnuOptionenHighscore');
  await visible('#frmHighScore');
  const lines = await page.$$eval('#lstHighScore [role=option]', (os) => os.map((o) => o.textContent));
  const row = lines.findIndex((l) => l.includes(PLAYER));
  t.check(row >= 0, what('the player is in the high-score list'));
  await page.tap(`#lstHighScore [role=option]:nth-child(${row + 1})`);
  await page.waitForFunction(() => document.getElementById('hsLabel').textContent !== '');
  await seen('highscore');
  await page.tap('#hsOK');
  await hidden('#frmHighScore');
  const windows = [
    // menu, command, window, its OK, the photograph's name
    ['mnuOptionen', 'mnuBewertung', 'frmBewertung', 'bwOK', 'bewertung'],
    ['mnuOptionen', 'mnuOptStatistik', 'frmStatistik', 'statOK', 'statistik'],
    ['mnuHilfe', 'mnuHilfeSpielbeschreibung', 'frmHelp', 'helpOK', 'help'],
    ['mnuHilfe', 'mnuHilfeInfo', 'frmInfo', 'infoOK', 'info'],
  ];
  for (const [menu, item, id, ok, shotName] of windows) {
    await command(menu, item);
    await visible('#' + id);
    await page.evaluate(() => window.quib.idle());
    await seen(shotName);
    await page.tap('#' + ok);
    await hidden('#' + id);
  }

  // ---- the end ----
  await command('mnuDatei', 'mnuDateiBeenden');
  await box('Ja', 'msgbox-quit');
  await box('OK');
  await visible('#ended');
  await seen('ended');
  t.same(errors, [], what('no errors on the page'));
  await context.close();
}

// A desktop browser (no touch) made narrower and wider: the narrow layout from one pixel below
// the widest window with its border, the desktop's at that width; an open window and its typed
// text kept, the window centred again at the desktop size.
async function resizing() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const size = (width) => page.setViewport({ width, height: 700 });
  await size(500);
  await page.goto(base, { waitUntil: 'load' });
  await page.evaluate(() => window.quib.ready);
  await page.waitForSelector('#introOK', { visible: true });
  const widest = await page.$$eval('.window[data-client]', (ws) =>
    Math.max(...ws.map((w) => Math.round(+w.dataset.client.split(',')[0] / 15) + 2)));
  const state = () => page.evaluate(() => {
    const w = document.getElementById('frmDaten');
    return { narrow: matchMedia(document.getElementById('desk').dataset.narrow).matches,
      shown: !w.hidden, name: document.getElementById('txtName').value,
      centred: Math.abs(w.getBoundingClientRect().left - Math.round((window.innerWidth - w.offsetWidth) / 2)) <= 1,
      sideways: document.scrollingElement.scrollWidth > window.innerWidth };
  });
  await page.click('#introOptions label:nth-child(2)');
  await page.click('#introOK');
  await page.waitForSelector('#frmDaten', { visible: true });
  await page.type('#txtName', PLAYER);
  const cases = [
    // width, narrow layout
    [1024, false], [500, true], [widest, false], [widest - 1, true], [1024, false],
  ];
  for (const [width, narrow] of cases) {
    await size(width);
    await page.waitForFunction((w) => window.innerWidth === w, {}, width);
    // The window is centred on the media query's change event, a frame or so after the resize.
    const want = { narrow, shown: true, name: PLAYER, centred: true, sideways: false };
    let got = await state();
    for (let tries = 0; tries < 50 && JSON.stringify(got) !== JSON.stringify(want); ++tries) {
      await new Promise((r) => setTimeout(r, 100));
      got = await state();
    }
    t.same(got, want,
      `a desktop browser ${width} pixels wide: ${narrow ? 'narrow' : 'desktop'} layout, the window and its text kept`);
  }
  // Screen readers find the same roles and names in the sheets as in the desktop's windows.
  await page.click('#datenOK');
  await page.waitForSelector('#frmMain', { visible: true });
  await page.waitForSelector('#frmDaten', { hidden: true });
  const spoken = async () => {
    const out = [];
    const walk = (n) => { out.push(`${n.role} "${n.name || ''}"`); (n.children || []).forEach(walk); };
    walk(await page.accessibility.snapshot());
    return out;
  };
  const wide = await spoken();
  await size(widest - 1);
  await page.waitForFunction((w) => window.innerWidth === w, {}, widest - 1);
  t.same(await spoken(), wide, 'the main window\'s roles and names in the narrow layout are the desktop\'s');
  t.check(wide.includes('menubar "Menü"') && wide.includes('button "Antworten"'), 'the roles and names compared: ' + wide.length);
  await context.close();
}

try {
  for (const device of DEVICES) await play(device);
  await resizing();
} catch (e) {
  t.stopped(e);
} finally {
  await browser.close();
  server.close();
}
t.exit('all phone and tablet checks passed');
