// The web player's windows. This file draws and forwards events: every decision of the game, and
// the windows' life (what is shown and active, where the keyboard goes, what a close box or a key
// does), is made by the host (quibgame.js/.wasm), which runs the same rules and the same window
// manager as the desktop program.
'use strict';

const $ = (id) => document.getElementById(id);

const quib = {          // what the tests and the benchmark read
  ready: null,
  bootMs: 0,            // navigation to a usable start window (engine up, data in IndexedDB)
  firstQuestionMs: 0,   // the main window's first FillInForm
  answerMs: [],         // the engine's time for each answer
  answered: 0,          // answers handled to their end (messages shown, files synced)
  boxesClosed: 0,       // message boxes answered
  ended: false,
};
window.quib = quib;

let M = null;           // the host module

// ---------- windows ----------

// The host's window manager decides the windows' life: what is loaded, shown and active, where
// the keyboard goes, what a close box does, what a key does. This part carries out its commands
// and reports back what happened (a window became active, a control took the keyboard).

let zTop = 1;
let active = null;
const loadHandlers = {};      // window id -> its load routine
const activateHandlers = {};  // window id -> its activation routine
const unloadHandlers = {};    // window id -> its unload routine (back to its state at load)

function centre(win) {
  // A hidden window has no size yet: it is centred when it is shown.
  if (win.hidden) { win.dataset.centre = '1'; return; }
  delete win.dataset.centre;
  const w = win.offsetWidth, h = win.offsetHeight;
  win.style.left = Math.round((window.innerWidth - w) / 2) + 'px';
  win.style.top = Math.max(0, Math.round((window.innerHeight - h) / 2)) + 'px';
}

function raise(win) {
  win.style.zIndex = ++zTop;
}

// The window has become the active one (shown, clicked or tabbed into).
async function activated(win) {
  if (active !== win) {
    if (active) active.classList.add('inactive');
    active = win;
    win.classList.remove('inactive');
  }
  await applyCommands(M.wmActivated(win.id));
}

const usable = (el) => !el.disabled && !el.closest('[hidden]') && el.getClientRects().length > 0;

// The window's controls that Tab reaches, in order; a group of option buttons counts once (the
// one with the keyboard, else the checked one, else the first). The menu bar is reached by Alt.
function tabStops(win) {
  const out = [];
  const groups = new Set();
  for (const el of win.querySelectorAll('button, input, select, textarea, [tabindex]')) {
    if (el.tabIndex < 0 || !usable(el) || el.closest('#menuBar')) continue;
    if (el.type === 'radio') {
      if (groups.has(el.name)) continue;
      groups.add(el.name);
      const group = [...win.querySelectorAll('input[type=radio]')].filter((r) => r.name === el.name && usable(r));
      out.push(group.find((r) => r === document.activeElement) || group.find((r) => r.checked) || group[0]);
    } else {
      out.push(el);
    }
  }
  return out;
}

// The keyboard to `control` in the window; without one (or when it cannot take it) to the
// window's first control.
function focusIn(win, control) {
  const el = control ? $(control) : null;
  if (el && win.contains(el) && usable(el)) { el.focus(); return; }
  if (win.id === 'frmMain') { focusMainControl(); return; }
  const first = win.querySelector('[data-first]');
  const target = first && usable(first) ? first : tabStops(win)[0];
  if (target) target.focus();
  else if (win.hasAttribute('tabindex')) win.focus();
}

function hideWindow(win) {
  win.hidden = true;
  if (active === win) active = null;
}

// Carries out the window manager's commands in order.
async function applyCommands(commands) {
  for (const c of commands) {
    if (quib.ended) return;
    const win = $(c.window);
    switch (c.kind) {
      case 'load': if (loadHandlers[c.window]) loadHandlers[c.window](); break;
      case 'centre': centre(win); break;
      case 'show':
        win.hidden = false;
        if (win.dataset.centre) centre(win);
        break;
      case 'raise': raise(win); break;
      case 'focus': focusIn(win, c.control); break;
      case 'activate': await activated(win); break;
      case 'activation': if (activateHandlers[c.window]) await activateHandlers[c.window](); break;
      case 'hide': hideWindow(win); break;
      case 'unload':
        if (unloadHandlers[c.window]) await unloadHandlers[c.window]();
        hideWindow(win);
        break;
      case 'end': await endGame(); return;
      default: break;
    }
  }
}

const showWindow = (id) => applyCommands(M.wmShow(id));
const hideWindowById = (id) => applyCommands(M.wmHide(id));

function windowOf(el) {
  return el && el.closest ? el.closest('.window') : null;
}

// A key as the window manager takes it: Alt with a letter by the key's place, so that a
// keyboard layout that makes Alt+letter another character still names the letter.
function keyOf(e) {
  let key = e.key;
  if (e.altKey && /^Key[A-Z]$/.test(e.code)) key = e.code.slice(3).toLowerCase();
  return { key, shift: e.shiftKey, alt: e.altKey, ctrl: e.ctrlKey || e.metaKey };
}

// ---------- message boxes ----------

let modalChain = Promise.resolve();

// A modal message box; resolves with 'ok', 'yes' or 'no'. Boxes queue up and show in order.
function messageBox(text, title, icon, yesNo) {
  const run = () => new Promise((resolve) => {
    const layer = $('modalLayer');
    const box = $('msgBox');
    const before = document.activeElement;
    $('msgTitle').textContent = title;
    // CR breaks lines, as on the desktop.
    $('msgText').textContent = text.replace(/\r\n?/g, '\n');
    const iconEl = $('msgIcon');
    const icons = ['', 'information', 'warning', 'question'];
    iconEl.className = 'icon ' + icons[icon];
    iconEl.textContent = ['', 'i', '!', '?'][icon];
    const buttons = $('msgButtons');
    buttons.textContent = '';
    const make = (label, result) => {
      const b = document.createElement('button');
      setCaption(b, label);
      b.addEventListener('click', () => close(result));
      buttons.append(b);
      return b;
    };
    const first = yesNo ? make(buttons.dataset.yes, 'yes') : make(buttons.dataset.ok, 'ok');
    if (yesNo) make(buttons.dataset.no, 'no');
    // The box has every key (the window manager's rule): Tab between its buttons, their
    // letters, Escape its last button; the game's keys do nothing here and never reach the
    // browser (F5 would reload the page).
    const onKey = (e) => {
      const all = [...buttons.querySelectorAll('button')];
      const i = all.indexOf(document.activeElement);
      if (e.key === 'ArrowRight' || e.key === 'ArrowLeft') {
        all[(i + 1) % all.length].focus();
        e.preventDefault();
      } else {
        const r = M.wmKey('', keyOf(e), {
          tabStops: all.map((b, n) => String(n)), current: String(i),
          accessKeys: all.filter((b) => b.dataset.acc).map((b) => [b.dataset.acc, String(all.indexOf(b))]),
          cancel: String(all.length - 1),
        });
        if (r.handled) e.preventDefault();
        if (r.press) all[+r.press].click();
        else if (r.focus) all[+r.focus].focus();
      }
      e.stopPropagation();
    };
    // A click beside the buttons keeps the keyboard in the box.
    const onMouseDown = (e) => { if (!e.target.closest('button')) e.preventDefault(); };
    function close(result) {
      layer.removeEventListener('keydown', onKey, true);
      layer.removeEventListener('mousedown', onMouseDown);
      layer.hidden = true;
      $('desk').inert = false;
      M.wmBox(false);
      quib.boxesClosed++;
      if (before && before.isConnected && !before.closest('[hidden]')) before.focus();
      resolve(result);
    }
    layer.addEventListener('keydown', onKey, true);
    layer.addEventListener('mousedown', onMouseDown);
    // The windows behind the box take neither clicks nor the keyboard while it is open: a key
    // there could start a second decision while this one waits for its answer.
    $('desk').inert = true;
    M.wmBox(true);
    layer.hidden = false;
    box.style.left = '0px';
    box.style.top = '0px';
    box.style.left = Math.round((window.innerWidth - box.offsetWidth) / 2) + 'px';
    box.style.top = Math.round((window.innerHeight - box.offsetHeight) / 2) + 'px';
    first.focus();
  });
  const p = modalChain.then(run);
  modalChain = p.catch(() => {});
  return p;
}

const modalOpen = () => !$('modalLayer').hidden;

// Shows what the host queued, in order.
async function flushMessages() {
  const list = M.takeMessages();
  for (let i = 0; i < list.length; ++i) {
    const m = list[i];
    await messageBox(m.text, m.title, m.icon, false);
  }
}

async function ask(text, title) {
  return (await messageBox(text, title, 3, true)) === 'yes';
}

// Runs a decision of the host to its end: the messages it showed, then, when it stopped at a
// Yes/No question, the question, and the same decision again with the answer. `draw` shows its
// result before the files are written to IndexedDB: an event handled while that runs (an answer
// given right after the last box closed) must not be drawn over afterwards with this older state.
async function decide(fn, draw) {
  for (;;) {
    const r = fn();
    await flushMessages();
    if (!r.pending) {
      if (draw) draw(r);
      await persist();
      return r;
    }
    const q = M.pendingQuestion();
    M.answerQuestion((await messageBox(q.text, q.title, q.icon, true)) === 'yes');
  }
}

// Carries out a decision's outcome: the window manager's commands for its steps, then the control
// of the deciding window that takes the keyboard.
const focusIds = { txtName: 'txtName', txtSAV: 'txtSAV', lstSAV: 'lstSAV', cmdSchliessen: 'savClose' };

async function apply(outcome) {
  await applyCommands(outcome.commands);
  if (!quib.ended && outcome.focus && focusIds[outcome.focus]) $(focusIds[outcome.focus]).focus();
}
unloadHandlers.frmIntro = async () => {
  await decide(() => M.introUnload());
  introUnloaded = true;
};
let introUnloaded = false;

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
          messageBox('Die Spieldaten konnten nicht im Browser gespeichert werden (IndexedDB: ' +
            (err.message || err) + ').\r\rSpielstände, HighScores und Statistik dieser Sitzung ' +
            'gehen verloren, wenn die Seite geschlossen wird.', 'QuibGame - Dateifehler', 2, false);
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
  if (!Array.isArray(list)) throw new Error(`data/manifest.json: "${key}" ist keine Liste`);
  for (const name of list) {
    const bad = typeof name !== 'string' || /[\\\u0000-\u001f]/.test(name) ||
      name.split('/').some((part) => part === '' || part === '.' || part === '..');
    if (bad) throw new Error(`data/manifest.json: ungültiger Dateiname ${JSON.stringify(name)}`);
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
    throw new Error('data/manifest.json kann nicht gelesen werden (' + e.message + ')');
  }
  if (!manifest || typeof manifest !== 'object' || Array.isArray(manifest))
    throw new Error('data/manifest.json: kein Objekt mit "content" und "seed"');
  const content = manifestNames(manifest, 'content');
  const seed = manifestNames(manifest, 'seed');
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

const pictureUrls = new Map();
const PICTURE_TYPES = { BMP: 'image/bmp', GIF: 'image/gif', PNG: 'image/png', JPEG: 'image/jpeg' };
// `kind` is what the host found the file to be; a file that is no picture is not shown.
function pictureUrl(path, kind) {
  const type = PICTURE_TYPES[kind];
  if (!path || !type) return '';
  try {
    const bytes = M.FS.readFile(path);
    const key = path + ':' + bytes.length;
    if (pictureUrls.has(key)) return pictureUrls.get(key);
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    pictureUrls.set(key, url);
    return url;
  } catch (e) {
    return '';
  }
}

// ---------- list boxes ----------

class ListBox {
  constructor(el, onSelect) {
    this.el = el;
    this.onSelect = onSelect;
    this.items = [];
    this.index = -1;
    el.addEventListener('click', (e) => {
      const o = e.target.closest('[role=option]');
      if (o) this.select(+o.dataset.i, true);
    });
    el.addEventListener('keydown', (e) => {
      let i = this.index;
      const n = this.items.length;
      if (!n) return;
      const page = Math.max(1, Math.floor(el.clientHeight / 13) - 1);
      switch (e.key) {
        case 'ArrowDown': i = Math.min(n - 1, i + 1); break;
        case 'ArrowUp': i = Math.max(0, i - 1); break;
        case 'Home': i = 0; break;
        case 'End': i = n - 1; break;
        case 'PageDown': i = Math.min(n - 1, i + page); break;
        case 'PageUp': i = Math.max(0, i - page); break;
        case ' ': if (i < 0) i = 0; break;
        default: return;
      }
      e.preventDefault();
      this.select(i, true);
    });
  }
  set(items) {
    this.items = items;
    this.index = -1;
    this.el.textContent = '';
    this.el.removeAttribute('aria-activedescendant');
    items.forEach((text, i) => {
      const o = document.createElement('div');
      o.setAttribute('role', 'option');
      o.setAttribute('aria-selected', 'false');
      o.id = this.el.id + '-' + i;
      o.dataset.i = i;
      o.textContent = text === '' ? ' ' : text;
      if (text.trim() === '') o.setAttribute('aria-label', 'leer');
      this.el.append(o);
    });
  }
  select(i, byPlayer) {
    const old = this.el.querySelector('[aria-selected=true]');
    if (old) old.setAttribute('aria-selected', 'false');
    this.index = i;
    const o = this.el.children[i];
    if (!o) return;
    o.setAttribute('aria-selected', 'true');
    this.el.setAttribute('aria-activedescendant', o.id);
    o.scrollIntoView({ block: 'nearest' });
    if (byPlayer && this.onSelect) this.onSelect(i, this.items[i]);
  }
}

// ---------- start window ----------

let introTexts = null;

// The start window's frame and choices are on the page already (forms.js); the host gives the
// renamed caption and the timer's pace.
function buildIntro() {
  introTexts = M.introTexts();
}

function revealChoices() {
  $('fraWahl').hidden = false;
  $('introOptions').hidden = false;
  $('introOK').hidden = false;
}

async function introOK() {
  const checked = document.querySelector('input[name=intro]:checked');
  const r = await decide(() => M.introOk(checked ? +checked.value : -1));
  if (r.renameOptions)
    document.querySelectorAll('#introOptions span').forEach((s) => { s.textContent = introTexts.renamed; });
  await apply(r);
}

// ---------- personal data ----------

const jokeBoxes = ['txtGroesse', 'txtHaarfarbe', 'txtAugenfarbe'];

loadHandlers.frmDaten = () => M.datenLoad();

function jokeInput(e) {
  const box = e.target;
  const shown = M.datenChange(jokeBoxes.indexOf(box.id), box.value.length);
  if (box.value !== shown) box.value = shown;
  box.setSelectionRange(shown.length, shown.length);
}

async function datenOK() {
  await apply(await decide(() => M.datenOk($('txtName').value, $('txtGroesse').value,
    $('txtHaarfarbe').value, $('txtAugenfarbe').value)));
}

// ---------- main window ----------

let mainLoaded = false;
let listShown = false;

// (A game loaded at start-up has filled the main window already.)
loadHandlers.frmMain = () => {
  if (mainLoaded) return;
  mainLoaded = true;
  const t0 = performance.now();
  const s = M.mainLoad();
  quib.firstQuestionMs = performance.now() - t0;
  render(s);
};

function setView(inventory) {
  listShown = inventory;
  $('Option1').checked = !inventory;
  $('Option2').checked = inventory;
  $('lstGegenstaende').hidden = !inventory;
  applyPicture();
}

let pictureShown = true;
function applyPicture() {
  $('imgBild').hidden = !pictureShown || listShown;
}

const inventoryList = new ListBox($('lstGegenstaende'));
let lastPictureSerial = -1;

function render(s) {
  $('lblFrage').textContent = s.question.replace(/\r\n?/g, '\n');
  $('lblLevel').textContent = s.level;
  $('lblIQ').textContent = s.iq;
  if (s.pictureSerial !== lastPictureSerial) {
    lastPictureSerial = s.pictureSerial;
    const url = pictureUrl(s.picture, s.pictureKind);
    if (url) $('imgBild').src = url;
  }
  pictureShown = s.pictureVisible;
  $('lblKeinBild').hidden = !s.noPicture;
  if (s.showPictureView) setView(false);
  applyPicture();
  const labels = document.querySelectorAll('#answers label');
  s.answers.forEach((a, i) => {
    const label = labels[i];
    label.hidden = !a.visible;
    label.querySelector('span').textContent = a.caption;
    const input = label.querySelector('input');
    if (a.caption === '') input.setAttribute('aria-label', $('answers').dataset.empty);
    else input.removeAttribute('aria-label');
    input.checked = s.selected === i;
  });
  inventoryList.set(s.inventory);
  if (s.focusAnswer) $('cmdAntworten').focus();
}

async function answer() {
  const t0 = performance.now();
  const r = M.answer();
  quib.answerMs.push(performance.now() - t0);
  render(M.mainState());
  await flushMessages();
  saveCounters();
  await persist();
  quib.answered++;
  return r.outcome;
}

async function menuCommand(command) {
  closeMenus();
  M.newDecision();
  const r = await decide(() => M.menuCommand(command), (d) => { if (d.view) render(d.view); });
  await apply(r);
}

// The main window becoming active hides every secondary window.
activateHandlers.frmMain = () => apply(M.mainActivated());

// ---------- menus ----------

function closeMenus() {
  document.querySelectorAll('#menuBar .popup').forEach((p) => { p.hidden = true; });
  document.querySelectorAll('#menuBar > .menu > button').forEach((b) => b.setAttribute('aria-expanded', 'false'));
}

function openMenu(menu, focusFirst = true) {
  closeMenus();
  const button = menu.querySelector(':scope > button');
  const popup = menu.querySelector('.popup');
  button.setAttribute('aria-expanded', 'true');
  popup.hidden = false;
  if (focusFirst) popup.querySelector('button').focus();
}

// The menu bar as the window logic lists it.
function buildMenus() {
  const t = M.mainTexts();
  captionOf($('frmMain-title').closest('.title') || $('frmMain-title')).textContent = t.title;
  const bar = $('menuBar');
  t.menus.forEach((m) => {
    const menu = document.createElement('div');
    menu.className = 'menu';
    menu.id = m.name;
    const top = document.createElement('button');
    top.setAttribute('role', 'menuitem');
    top.setAttribute('aria-haspopup', 'menu');
    top.setAttribute('aria-expanded', 'false');
    setCaption(top, m.caption);
    const popup = document.createElement('div');
    popup.className = 'popup';
    popup.setAttribute('role', 'menu');
    popup.setAttribute('aria-label', m.caption.replace('&', ''));
    popup.hidden = true;
    m.entries.forEach((e) => {
      if (e.command < 0) {
        const sep = document.createElement('div');
        sep.setAttribute('role', 'separator');
        sep.className = 'sep';
        sep.id = e.name;
        popup.append(sep);
        return;
      }
      const item = document.createElement('button');
      item.setAttribute('role', 'menuitem');
      item.id = e.name;
      if (e.key) item.dataset.key = e.key;
      setCaption(item, e.caption);
      item.addEventListener('click', () => menuCommand(e.command));
      popup.append(item);
    });
    menu.append(top, popup);
    bar.append(menu);
  });
}

function setupMenus() {
  buildMenus();
  const menus = [...document.querySelectorAll('#menuBar > .menu')];
  menus.forEach((menu, mi) => {
    const top = menu.querySelector(':scope > button');
    top.addEventListener('click', () => {
      if (top.getAttribute('aria-expanded') === 'true') closeMenus(); else openMenu(menu);
    });
    top.addEventListener('keydown', (e) => {
      if (e.key === 'ArrowDown' || e.key === 'Enter' || e.key === ' ') { e.preventDefault(); openMenu(menu); }
      if (e.key === 'ArrowRight') { e.preventDefault(); menus[(mi + 1) % menus.length].querySelector('button').focus(); }
      if (e.key === 'ArrowLeft') { e.preventDefault(); menus[(mi + menus.length - 1) % menus.length].querySelector('button').focus(); }
      if (e.key === 'Escape') { e.preventDefault(); closeMenus(); focusMainControl(); }
    });
    const popup = menu.querySelector('.popup');
    popup.addEventListener('keydown', (e) => {
      const items = [...popup.querySelectorAll('button')];
      const i = items.indexOf(document.activeElement);
      if (e.key === 'ArrowDown') items[(i + 1) % items.length].focus();
      else if (e.key === 'ArrowUp') items[(i + items.length - 1) % items.length].focus();
      else if (e.key === 'Escape') { closeMenus(); top.focus(); }
      else if (e.key === 'ArrowRight') openMenu(menus[(mi + 1) % menus.length]);
      else if (e.key === 'ArrowLeft') openMenu(menus[(mi + menus.length - 1) % menus.length]);
      else if (e.key.length === 1 && !e.altKey) {
        const hit = items.find((b) => b.dataset.acc === e.key.toLowerCase());
        if (hit) hit.click(); else return;
      } else return;
      e.preventDefault();
      e.stopPropagation();
    });
  });
  document.addEventListener('mousedown', (e) => { if (!e.target.closest('#menuBar')) closeMenus(); });
}

function focusMainControl() {
  const checked = document.querySelector('#answers label:not([hidden]) input:checked') ||
    document.querySelector('#answers label:not([hidden]) input');
  (checked || $('cmdAntworten')).focus();
}

// ---------- save and load window ----------

const savList = new ListBox($('lstSAV'), (i, name) => { $('txtSAV').value = M.savEntryText(name); });

let savActivation = Promise.resolve();
activateHandlers.frmSAV = () => {
  savActivation = (async () => {
    await decide(() => M.savActivate(), showSavLook);
  })();
};

// The save window as its activation finds it: mode, captions, the list, the keyboard.
function showSavLook(a) {
  $('txtSAV').value = '';
  if (a.known) {
    $('frmSAV-name').textContent = a.name;
    setCaption($('savOK'), a.okCaption);
    $('lblSAV').textContent = a.prompt;
    $('txtSAV').readOnly = a.readOnly;
  }
  if (a.disableClose) $('savClose').disabled = true;
  savList.set(a.names || []);
  if (a.focus === 'txtSAV') $('txtSAV').focus();
  else if (a.focus === 'lstSAV') {
    $('lstSAV').focus();
    if (a.select >= 0) savList.select(a.select, true);
  }
}

function savStep(r) {
  if (r.clearText) $('txtSAV').value = '';
  if (r.refreshList) savList.set(r.names);
  if (r.loaded) {
    if (!mainLoaded) mainLoaded = true;
    render(r.view);
    $('savClose').disabled = false;
    $('savClose').focus();
  }
}

async function savOK() {
  M.newDecision();
  await decide(() => M.savOk($('txtSAV').value, savList.index), savStep);
}

async function savDelete() {
  await decide(() => M.savDelete(savList.index), savStep);
}

async function savDeleteAll() {
  await decide(() => M.savDeleteAll(), savStep);
}

async function savClose() {
  await apply(M.savClose());
}

// ---------- high scores and ratings ----------

function showRating(label, img, r) {
  label.textContent = r.text.replace(/\r\n?/g, '\n');
  img.hidden = false;
  const url = pictureUrl(r.picture, r.pictureKind);
  if (url) img.src = url; else img.removeAttribute('src');
}

const hsList = new ListBox($('lstHighScore'), (i, line) => {
  const r = M.highScoreSelect(line);
  if (r.kind === 'cleared') { $('hsBild').hidden = true; $('hsLabel').textContent = ''; }
  else if (r.kind === 'shown') showRating($('hsLabel'), $('hsBild'), r);
});
activateHandlers.frmHighScore = () => hsList.set(M.highScoreLines());

async function hsDelete() {
  M.newDecision();
  await decide(() => M.highScoreClear(), (r) => {
    if (!r.cleared) return;
    $('hsLabel').textContent = M.ratingTexts().cleared;
    $('hsBild').hidden = true;
    hsList.set(M.highScoreLines());
  });
}

// Unloaded by the close box: shown again, the windows start as loaded anew.
unloadHandlers.frmHighScore = () => {
  hsList.set([]);
  $('hsLabel').textContent = '';
  $('hsBild').hidden = true;
  $('hsBild').removeAttribute('src');
};
unloadHandlers.frmBewertung = () => {
  $('bwIQ').textContent = 'Command1';
  $('bwIQ').setAttribute('aria-label', 'Command1, IQ um eins erhöhen');
  $('bwLabel').textContent = '';
  $('bwBild').hidden = true;
  $('bwBild').removeAttribute('src');
};

activateHandlers.frmBewertung = () => {
  const r = M.currentRating();
  if (r) showRating($('bwLabel'), $('bwBild'), r);
};

function statistics(sentencesToo) {
  let times;
  if (sentencesToo) {
    const s = M.statistics();
    $('lblAnzahl').textContent = s.starts;
    $('lblAntworten').textContent = s.answers;
    $('statOK').setAttribute('aria-description', s.summary);
    times = s.times;
  } else {
    times = M.statisticsTimes();
  }
  ['lblSekunden', 'lblMinuten', 'lblStunden', 'lblTage', 'lblSekPro', 'lblMinPro', 'lblStdPro', 'lblTagePro']
    .forEach((id, i) => { $(id).textContent = times[i]; });
}
activateHandlers.frmStatistik = () => statistics(true);

// ---------- the end ----------

// A page has no ordinary end that could wait for IndexedDB (a closed tab runs no code): the
// settings record with the play counters is written back whenever the page goes out of sight,
// after every answer and every few seconds, as the start window's unload writes it at the end
// of a desktop run.
const COUNTERS_EVERY_TICKS = 10;
function saveCounters() {
  if (!M || quib.ended || introUnloaded) return;
  M.saveCounters();
  if (!modalOpen()) flushMessages();
  persist();
}

async function endGame() {
  await persist();
  quib.ended = true;
  releaseData();
  document.querySelectorAll('.window').forEach((w) => { if (w.id !== 'msgBox') w.hidden = true; });
  $('ended').hidden = false;
  $('restart').focus();
}

// ---------- keyboard ----------

// The keyboard's part of the window manager: a key goes to the host with what the window that
// has the keyboard offers (its tab stops, its access keys), and the answer is carried out.
function onKey(e) {
  if (modalOpen() || quib.ended || !M) return;
  const win = windowOf(document.activeElement) || active;
  const controls = [];
  const nameOf = (el) => {
    if (!el) return '';
    if (!controls.includes(el)) controls.push(el);
    return String(controls.indexOf(el));
  };
  let context = { tabStops: [], current: '', accessKeys: [], cancel: '' };
  if (win) {
    const stops = tabStops(win);
    const focused = document.activeElement;
    const current = stops.find((el) => el === focused) ||
      (focused && focused.type === 'radio' ? stops.find((el) => el.type === 'radio' && el.name === focused.name) : null);
    context = {
      tabStops: stops.map(nameOf),
      current: nameOf(current),
      accessKeys: [...win.querySelectorAll('.client [data-acc]')].filter(usable).map((el) => [el.dataset.acc, nameOf(el)]),
      cancel: '',
    };
  }
  const r = M.wmKey(win ? win.id : '', keyOf(e), context);
  if (r.handled) e.preventDefault();
  if (r.command >= 0) menuCommand(r.command);
  else if (r.openMenu) openMenu($(r.openMenu));
  else if (r.press) {
    const target = controls[+r.press];
    target.focus();
    target.click();
  } else if (r.focus) {
    closeMenus();   // Tab leaves an open menu for the window's controls
    controls[+r.focus].focus();
  } else if (!r.handled && e.key === 'Alt' && win && win.id === 'frmMain') {
    // Alt alone goes to the menu bar, as on the desktop.
    e.preventDefault();
  }
}

function onKeyUp(e) {
  if (e.key === 'Alt' && !modalOpen() && active && active.id === 'frmMain' && !e.defaultPrevented) {
    const first = document.querySelector('#menuBar > .menu > button');
    if (document.activeElement && document.activeElement.closest('#menuBar')) return;
    if (lastKeyWasAlt) first.focus();
  }
}
let lastKeyWasAlt = false;

// ---------- wiring ----------

// The title bar's caption gets its own element, so that the window's name is the caption alone.
function captionOf(title) {
  let caption = title.querySelector('.caption');
  if (!caption) {
    caption = document.createElement('span');
    caption.className = 'caption';
    caption.append(...title.childNodes);
    if (title.id) { caption.id = title.id; title.removeAttribute('id'); }
    title.append(caption);
  }
  return caption;
}

function addCloseBox(id, onClose) {
  const title = $(id).querySelector('.title');
  captionOf(title);
  const b = document.createElement('button');
  b.className = 'close';
  b.textContent = '×';
  b.setAttribute('aria-label', $('msgButtons').dataset.closebox);
  b.tabIndex = -1;
  b.addEventListener('click', onClose);
  title.append(b);
}

function wire() {
  buildIntro();
  layout();
  setupMenus();
  $('introOK').addEventListener('click', introOK);
  jokeBoxes.forEach((id) => $(id).addEventListener('input', jokeInput));
  $('datenOK').addEventListener('click', datenOK);
  $('datenHilfe').addEventListener('click', () => decide(() => M.datenHelp()));
  $('cmdAntworten').addEventListener('click', answer);
  document.querySelectorAll('#answers input').forEach((input) => input.addEventListener('change', () => {
    M.select(+input.value);
    if ($('chkKlick').checked) answer();
  }));
  $('Option1').addEventListener('change', () => setView(false));
  $('Option2').addEventListener('change', () => setView(true));
  $('txtSAV').addEventListener('keydown', (e) => {
    if (e.key === 'Enter') { e.preventDefault(); savOK(); }
  });
  $('savOK').addEventListener('click', savOK);
  $('savDelete').addEventListener('click', savDelete);
  $('savDeleteAll').addEventListener('click', savDeleteAll);
  $('savClose').addEventListener('click', savClose);
  $('hsDelete').addEventListener('click', hsDelete);
  $('hsOK').addEventListener('click', () => hideWindowById('frmHighScore'));
  $('bwIQ').addEventListener('click', () => {
    $('bwIQ').textContent = M.raiseIQ();
    $('bwIQ').setAttribute('aria-label', $('bwIQ').textContent + ', IQ um eins erhöhen');
    activateHandlers.frmBewertung();
  });
  $('bwIQ').setAttribute('aria-label', 'Command1, IQ um eins erhöhen');
  $('bwOK').addEventListener('click', () => hideWindowById('frmBewertung'));
  $('bwOK').dataset.first = '1';
  $('statOK').addEventListener('click', () => hideWindowById('frmStatistik'));
  $('infoOK').addEventListener('click', () => hideWindowById('frmInfo'));
  $('helpOK').addEventListener('click', () => hideWindowById('frmHelp'));
  $('restart').addEventListener('click', () => location.reload());

  // What a close box does is the window manager's: the run ends (main and save window), or the
  // window is unloaded (high scores, rating, statistics, help).
  for (const id of ['frmMain', 'frmSAV', 'frmHighScore', 'frmBewertung', 'frmStatistik', 'frmHelp'])
    addCloseBox(id, () => applyCommands(M.wmCloseBox(id)));

  document.addEventListener('keydown', (e) => { lastKeyWasAlt = e.key === 'Alt'; onKey(e); });
  document.addEventListener('keyup', onKeyUp);
  // Clicking or tabbing into a window activates it.
  const activateFrom = (e) => {
    const win = windowOf(e.target);
    if (win && win.id !== 'msgBox' && !win.hidden && !quib.ended) {
      // The menu has the keyboard only while it is open: the control before it gets it back.
      if (e.type === 'focusin' && e.target !== win && !e.target.closest('#menuBar'))
        M.wmFocused(win.id, e.target.id || '');
      if (active !== win) {
        raise(win);
        activated(win);
      }
    }
  };
  document.addEventListener('mousedown', activateFrom, true);
  document.addEventListener('focusin', activateFrom);
  // A closed tab runs no unload routine that could wait for IndexedDB: the counters are written
  // whenever the page goes out of sight.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') saveCounters();
  });
  window.addEventListener('pagehide', saveCounters);
}

async function start() {
  M = await QuibModule();
  quib.state = () => M.mainState();
  // For the benchmark: the host and the main window's drawing.
  quib.host = M;
  quib.render = render;
  // Settles when the windows have finished what the last event started.
  quib.idle = () => Promise.all([savActivation, syncChain]);
  wire();
  if (!(await claimData()))
    throw new Error('QuibGame läuft schon in einem anderen Fenster oder Tab dieses Browsers. ' +
      'Spiel dort weiter, oder beende es dort und lade diese Seite neu.');
  M.FS.mkdir('/quib');
  M.FS.mount(M.IDBFS, {}, '/quib');
  await new Promise((resolve, reject) => M.FS.syncfs(true, (err) => (err ? reject(err) : resolve())));
  mkdirs('/quib/data');
  mkdirs('/quib/config');
  await installData();
  const booted = await decide(() => M.boot());
  quib.bootMs = performance.now();
  $('loading').hidden = true;
  if (!booted.ok) {
    await endGame();
    return;
  }
  await showWindow('frmIntro');
  // The start window's timer runs for the whole visit: it counts the seconds played.
  let ticks = 0;
  setInterval(() => {
    if (quib.ended) return;
    if (++ticks % COUNTERS_EVERY_TICKS === 0) saveCounters();
    if (M.introTick()) {
      revealChoices();
      $('frmIntro').focus();
    }
    if (!$('frmStatistik').hidden) statistics(false);
  }, introTexts.tickMs);
}

quib.ready = start().catch((e) => {
  console.error(e);
  releaseData();
  $('loading').hidden = false;
  $('loading').textContent = 'QuibGame konnte nicht geladen werden: ' + (e && e.message ? e.message : String(e));
  throw e;
});
