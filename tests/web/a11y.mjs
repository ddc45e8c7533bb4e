// What a screen reader is told on the web page, read from Chromium's accessibility tree while a
// player goes through the game with the keyboard: the new question after "Antworten" pressed
// with Space (the keyboard stays on the button), refused answers and game over in named boxes,
// saved, loaded and deleted told by the live region, the rating on the focused OK, the
// statistics read once, close boxes named for what they do, the splash's words, and shortcuts
// announced only where the key works.
//
//   node a11y.mjs SITE
// Environment: CHROMIUM (default /usr/bin/chromium).
import { checks, launchChromium } from './testlib.mjs';
import { serve } from './sites_lib.mjs';

const [site] = process.argv.slice(2);
if (!site) {
  console.error('usage: node a11y.mjs SITE');
  process.exit(2);
}

const PLAYER = 'Testspieler';
// As in e2e.mjs: the third is refused (no Wartemarke yet); the last three end in game over.
const ANSWERS = [2, 1, 3, 1, 3, 3, 4];

const { check, same, stopped, exit } = checks();

const server = await serve(site);
const base = server.base;

const browser = await launchChromium('quib-a11y-', {
  args: ['--window-size=1024,768'], defaultViewport: { width: 1024, height: 768 },
});
const page = await browser.newPage();
const pageErrors = [];
page.on('pageerror', (e) => pageErrors.push(String(e)));

const visible = (sel) => page.waitForSelector(sel, { visible: true, timeout: 15000 });
const hidden = (sel) => page.waitForSelector(sel, { hidden: true, timeout: 15000 });
// Text as the tree reads it: line breaks and runs of blanks are one blank.
const flat = (t) => t.replace(/\s+/g, ' ').trim();

// ---- the accessibility tree ----
function findAll(node, pred, out = []) {
  if (!node) return out;
  if (pred(node)) out.push(node);
  for (const c of node.children || []) findAll(c, pred, out);
  return out;
}
const fullTree = () => page.accessibility.snapshot({ interestingOnly: false });
// The node of an element, as the tree has it.
async function nodeOf(selector) {
  const el = await page.$(selector);
  return page.accessibility.snapshot({ root: el, interestingOnly: false });
}
async function focused() {
  return findAll(await fullTree(), (n) => n.focused)[0] || null;
}
// The text of a node's subtree.
function textOf(node) {
  if (!node) return '';
  if (node.role === 'StaticText' || node.role === 'text') return node.name;
  return (node.children || []).map(textOf).join('');
}

// What the live region holds now, as the tree has it, and the texts told so far.
const liveNow = async () => textOf(await nodeOf('#announce'));
const toldCount = () => page.evaluate(() => window.quib.announced.length);
async function nextTold(before) {
  await page.waitForFunction((n) => window.quib.announced.length > n, { timeout: 15000 }, before);
  // Chromium updates its tree after the page's task.
  await new Promise((r) => setTimeout(r, 50));
  return liveNow();
}
async function noneTold(before, what) {
  await new Promise((r) => setTimeout(r, 300));
  same(await page.evaluate((n) => window.quib.announced.slice(n), before), [], `${what}: nothing told`);
}

// The open message box as the tree has it; answered with Enter (its first button).
async function boxSeen() {
  await visible('#msgBox');
  const box = await nodeOf('#msgBox');
  const f = await focused();
  const text = await page.$eval('#msgText', (e) => e.textContent);
  const closed = await page.evaluate(() => window.quib.boxesClosed);
  await page.keyboard.press('Enter');
  await page.waitForFunction((n) => window.quib.boxesClosed > n, {}, closed);
  return { role: box.role, name: box.name, description: box.description || '', text, focus: f && f.role };
}
const boxOpen = () => page.evaluate(() => !document.getElementById('modalLayer').hidden);

// Cross-checked once with the DevTools protocol: the region is polite, and what Chromium
// reports as its live root.
async function liveProperties() {
  const cdp = await page.target().createCDPSession();
  const { root: doc } = await cdp.send('DOM.getDocument');
  const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: doc.nodeId, selector: '#announce' });
  const { nodes } = await cdp.send('Accessibility.getPartialAXTree', { nodeId, fetchRelatives: false });
  await cdp.detach();
  const props = Object.fromEntries((nodes[0].properties || []).map((p) => [p.name, p.value.value]));
  return { role: nodes[0].role.value, live: props.live, ignored: nodes[0].ignored };
}

try {
  // ---- the start window: the splash's words ----
  await page.goto(base, { waitUntil: 'load' });
  await page.evaluate(() => window.quib.ready);
  await visible('#frmIntro');
  const splash = findAll(await fullTree(), (n) => n.role === 'image' || n.role === 'img')
    .map((n) => n.name).find((n) => n.startsWith('Titelbild'));
  check(splash && splash.includes('Das einzige Spiel, bei dem Dein IQ auch negativ werden kann.') &&
    splash.includes('QuibGame V1.0'), `the splash is read with its words: "${splash}"`);
  same(await liveProperties(), { role: 'status', live: 'polite', ignored: false }, 'the page has a polite live region');

  await visible('#introOK');
  await page.click('#introOptions label:nth-child(2) input');
  await page.click('#introOK');
  await visible('#frmDaten');
  await page.type('#txtName', PLAYER);
  const beforeMain = await toldCount();
  await page.click('#datenOK');
  await visible('#frmMain');
  same(await nextTold(beforeMain), flat(await page.evaluate(() => window.quib.state().question)), 'the first question is told');

  // ---- shortcuts: announced where the key works, and each announced key works ----
  const announced = await page.$$eval('#menuBar [role=menuitem]', (els) =>
    els.map((e) => [e.id || e.closest('.menu').id, e.getAttribute('aria-keyshortcuts') || '']));
  same(announced.filter(([, k]) => k).map(([id, k]) => `${id}=${k}`),
    ['mnuDatei=Alt+D', 'mnuDateiNeu=F2', 'mnuDateiLaden=F4', 'mnuDateiSichern=F5', 'mnuOptionen=Alt+O',
      'mnuBewertung=F9', 'mnuHilfe=Alt+H', 'mnuHilfeSpielbeschreibung=F1'],
    'menu shortcuts: the menus\' Alt keys and the function keys, nothing else');
  // Each function key from the main window does what its item does.
  const byKey = [['F1', '#frmHelp', '#helpOK'], ['F4', '#frmSAV', '#savClose'], ['F5', '#frmSAV', '#savClose'],
    ['F9', '#frmBewertung', '#bwOK']];
  for (const [key, win, close] of byKey) {
    await page.focus('#cmdAntworten');
    await page.keyboard.press(key);
    await visible(win);
    await page.evaluate(() => window.quib.idle());
    await page.click(close);
    await hidden(win);
  }
  check(true, 'F1, F4, F5 and F9 open their windows');
  for (const [letter, menu] of [['D', 'Datei'], ['O', 'Optionen'], ['H', 'Hilfe']]) {
    await page.focus('#cmdAntworten');
    await page.keyboard.down('Alt');
    await page.keyboard.press('Key' + letter);
    await page.keyboard.up('Alt');
    const tree = await fullTree();
    same(findAll(tree, (n) => n.role === 'menu').map((n) => n.name), [menu], `Alt+${letter} opens ${menu}`);
    // As the tree gives them to a screen reader: the open menu's items with their keys.
    if (letter === 'O') {
      same(findAll(tree, (n) => n.role === 'menuitem' && !['Datei', 'Optionen', 'Hilfe'].includes(n.name)).map((n) => `${n.name}=${n.keyshortcuts || ''}`),
        ['HighScore betrachten=', 'Aktuelle Bewertung=F9', 'Statistik='], 'the tree reads the open menu\'s items with their working keys');
    }
    await page.keyboard.press('Escape');
  }

  // ---- answers with Tab and Space: the keyboard stays on "Antworten" ----
  for (let i = 0; i < ANSWERS.length; ++i) {
    const k = ANSWERS[i];
    await page.focus(`#answers label:nth-child(${k}) input`);
    await page.keyboard.press('Space');
    await page.keyboard.press('Tab');
    const before = await toldCount();
    const answered = await page.evaluate(() => window.quib.answered);
    await page.keyboard.press('Space');
    await page.waitForFunction((n) => window.quib.answered > n || !document.getElementById('modalLayer').hidden,
      {}, answered);
    const boxes = [];
    while (await boxOpen()) {
      boxes.push(await boxSeen());
      await page.waitForFunction((n) => window.quib.answered > n || !document.getElementById('modalLayer').hidden,
        {}, answered);
    }
    for (const b of boxes) {
      check(b.role === 'alertdialog' && b.name !== '' && b.focus === 'button',
        `answer ${k}: the box "${flat(b.text).slice(0, 40)}" is named ("${b.name}") and its button has the keyboard`);
      // Named by its title and described by its text, or, without a title, named by its text.
      check(flat(b.name === flat(b.text) ? b.name : b.description) === flat(b.text),
        `answer ${k}: the box's text is read once, as its ${b.name === flat(b.text) ? 'name' : 'description'}`);
    }
    const question = await page.evaluate(() => window.quib.state().question);
    if (i === 2) {
      check(boxes.length > 0, 'a refused answer says why in a box');
      await noneTold(before, 'a refused answer, the question unchanged');
    } else {
      same(await nextTold(before), flat(question), `answer ${i + 1} (${k}): the new question is told`);
      same(await page.evaluate(() => document.activeElement.id), 'cmdAntworten', `answer ${i + 1}: the keyboard stayed on Antworten`);
    }
    if (i === ANSWERS.length - 1) check(question.startsWith('GAME OVER'), 'game over is told as the last question');
  }

  // ---- "Tatsächlich?": a box without a title; Yes tells the new game's question ----
  await page.focus('#cmdAntworten');
  await page.keyboard.press('F2');
  const beforeNew = await toldCount();
  const sure = await boxSeen();
  same([sure.role, sure.name, sure.description], ['alertdialog', 'Tatsächlich?', ''], 'the box without a title is named by its text, read once');
  same(await nextTold(beforeNew), flat(await page.evaluate(() => window.quib.state().question)),
    'a new game: its first question is told');

  // ---- save, load, delete ----
  await page.focus('#cmdAntworten');
  await page.keyboard.press('F5');
  await visible('#frmSAV');
  await page.evaluate(() => window.quib.idle());
  const savButtons = findAll(await nodeOf('#frmSAV'), (n) => n.role === 'button').map((n) => n.name);
  same(savButtons.filter((n) => n.startsWith('Schliessen')).sort(), ['Schliessen', 'Schliessen und Spiel beenden'],
    'the save window\'s close box is named for ending the game, apart from its "Schliessen"');
  check(new Set(savButtons).size === savButtons.length, 'the save window\'s buttons have distinct names: ' + savButtons.join(', '));
  const mainClose = findAll(await nodeOf('#frmMain .title'), (n) => n.role === 'button').map((n) => n.name);
  same(mainClose, ['Schliessen und Spiel beenden'], 'the main window\'s close box ends the game too');
  const hsClose = await page.$eval('#frmHighScore .close', (b) => b.getAttribute('aria-label'));
  same(hsClose, 'Schliessen', 'a close box that only closes its window is "Schliessen"');
  for (const name of ['Eins', 'Zwei']) {
    const before = await toldCount();
    await page.$eval('#txtSAV', (e) => e.select());   // a save keeps the name in the box
    await page.type('#txtSAV', name);
    await page.keyboard.press('Enter');
    same(await nextTold(before), `Gespeichert: ${name}`, `saved as "${name}": told`);
    same(await page.evaluate(() => document.activeElement.id), 'txtSAV', 'the keyboard stayed in the text box');
  }
  await page.click('#savClose');
  await hidden('#frmSAV');

  await page.focus('#cmdAntworten');
  await page.keyboard.press('F4');
  await visible('#frmSAV');
  await page.evaluate(() => window.quib.idle());
  let before = await toldCount();
  await page.click('#lstSAV [role=option]');
  await page.click('#savOK');
  same(await nextTold(before), 'Spiel geladen', 'loaded: told');
  before = await toldCount();
  await page.click('#lstSAV [role=option]:nth-child(2)');
  await page.click('#savDelete');
  same(await nextTold(before), 'Gelöscht: Zwei', 'one deleted: told');
  before = await toldCount();
  await page.click('#savDelete');   // nothing selected: nothing deleted
  await noneTold(before, 'deleting without a selection');
  before = await toldCount();
  await page.click('#savDeleteAll');
  same(await nextTold(before), 'Alle gespeicherten Spiele gelöscht', 'all deleted: told');
  await page.click('#savClose');
  await hidden('#frmSAV');

  // ---- the rating: read on the focused OK, not the word "Bewertung" ----
  await page.focus('#cmdAntworten');
  await page.keyboard.press('F9');
  await visible('#frmBewertung');
  const rating = flat(await page.$eval('#bwLabel', (e) => e.textContent));
  const ok = await focused();
  check(rating.length > 0, `a rating is shown: "${rating}"`);
  same([ok.role, ok.name, flat(ok.description || '')], ['button', 'OK', rating], 'the rating window\'s OK has the keyboard and the rating');
  const bw = await nodeOf('#frmBewertung');
  same(bw.description || '', '', 'the rating window itself describes nothing (no second reading)');
  // The IQ button raises the IQ; a rating that changes with it is told.
  await page.focus('#bwIQ');
  for (let i = 0; i < 3; ++i) {
    const shown = await page.$eval('#bwLabel', (e) => e.textContent);
    before = await toldCount();
    await page.keyboard.press('Space');
    await page.waitForFunction((t) => document.getElementById('bwIQ').textContent !== t, {}, 'Command1');
    const now = await page.$eval('#bwLabel', (e) => e.textContent);
    if (now !== shown) same(await nextTold(before), flat(now), 'a new rating after the IQ button: told');
    const iq = await nodeOf('#bwIQ');
    same(flat(iq.description || ''), flat(now), 'the IQ button carries the rating');
  }
  await page.keyboard.press('Escape');
  await page.click('#bwOK');
  await hidden('#frmBewertung');

  // ---- the statistics and the info window: read once, on OK ----
  for (const [menu, item, win, button] of [['mnuOptionen', 'mnuOptStatistik', '#frmStatistik', '#statOK'],
    ['mnuHilfe', 'mnuHilfeInfo', '#frmInfo', '#infoOK']]) {
    await page.click(`#${menu} > button`);
    await page.click('#' + item);
    await visible(win);
    const w = await nodeOf(win);
    const f = await focused();
    same(w.description || '', '', `${win} describes nothing itself`);
    check(f.role === 'button' && f.name === 'OK' && (f.description || '').length > 20 && !/\bOK$/.test(f.description),
      `${win}: OK has the keyboard and the text once: "${f.description}"`);
    await page.click(button);
    await hidden(win);
  }
  // ---- the high scores: the selected score's rating, not the word "Bewertung" ----
  await page.click('#mnuOptionen > button');
  await page.click('#mnuOptionenHighscore');
  await visible('#frmHighScore');
  const rows = await page.$$eval('#lstHighScore [role=option]', (os) => os.map((o) => o.textContent));
  const row = rows.findIndex((l) => l.includes(PLAYER));
  check(row >= 0, 'the player is in the high-score list: ' + JSON.stringify(rows));
  await page.click(`#lstHighScore [role=option]:nth-child(${row + 1})`);
  await page.waitForFunction(() => document.getElementById('hsLabel').textContent !== '', { timeout: 5000 });
  const hsRating = flat(await page.$eval('#hsLabel', (e) => e.textContent));
  const hs = await nodeOf('#lstHighScore');
  same([hs.name, flat(hs.description || '')], ['Bestenliste', hsRating], 'the high-score list is described by the selected score\'s rating');
  await page.click('#hsOK');
  await hidden('#frmHighScore');

  const stat = await page.evaluate(() => document.getElementById('statOK').getAttribute('aria-description'));
  check(stat.includes('mal gespielt') || stat.includes('Mal gespielt'), `the statistics' figures: "${stat}"`);

  check(pageErrors.length === 0, 'no errors on the page' + (pageErrors.length ? ': ' + pageErrors.join(' | ') : ''));
} catch (e) {
  stopped(e);
} finally {
  await browser.close();
  server.close();
}

exit('all accessibility checks passed');
