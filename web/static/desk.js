// The web player's desk: the windows as the host's window manager commands them, message boxes,
// list boxes, the menu bar and the keyboard, plus what every other script of the page shares
// (`$`, the host module `M`). The page only draws and forwards events:
// every decision of the game, and the windows' life (what is shown and active, where the keyboard
// goes, what a close box or a key does), is made by the host (quibgame.js/.wasm), which runs the
// same rules and the same window manager as the desktop program.
// The page's scripts are classic scripts loaded in order by boot.js (which keeps `quib` and
// `pageText`): their top-level names share one scope.
'use strict';

const $ = (id) => document.getElementById(id);

let M = null;           // the host module

// What happens while the keyboard stays where it is (a new question after "Antworten", a game
// saved), told to screen readers through the page's polite live region. Each text is a new
// element, so that the same text twice is told twice.
function announce(text) {
  const region = $('announce');
  const p = document.createElement('p');
  p.textContent = text.replace(/\r\n?|\n/g, ' ').trim();
  region.replaceChildren(p);
  quib.announced.push(p.textContent);
}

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

// The count stays below the message boxes' layer (z-index 100, quib.css): where it gets there, the
// windows are numbered again from 1 in their order.
const Z_BELOW_BOXES = 99;
function raise(win) {
  if (zTop >= Z_BELOW_BOXES) {
    const windows = [...document.querySelectorAll('#desk .window')]
      .sort((a, b) => (+a.style.zIndex || 0) - (+b.style.zIndex || 0));
    zTop = 0;
    windows.forEach((w) => { w.style.zIndex = ++zTop; });
  }
  win.style.zIndex = ++zTop;
}

// The narrow layout puts each window in a sheet (quib.css); where the screen turns wide again
// (a turned tablet, a wider browser window), the windows on show are centred at their desktop
// size, as they were measured in the sheet's.
function centreShown() {
  document.querySelectorAll('#desk .window:not([hidden])').forEach(centre);
  if (!$('modalLayer').hidden) centreBox();
}
narrowScreen.addEventListener('change', () => { if (!narrowScreen.matches) centreShown(); });

// The field with the keyboard stays in sight above the on-screen keyboard, which shrinks the
// visual viewport when it opens (and a field tapped near the bottom would be under it).
function keepFieldInSight() {
  const el = document.activeElement;
  if (narrowScreen.matches && el && el.matches('input[type=text]')) el.scrollIntoView({ block: 'nearest' });
}
if (window.visualViewport) visualViewport.addEventListener('resize', keepFieldInSight);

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
// A window that has the keyboard goes out of sight only a moment after the keyboard has gone
// elsewhere, once the browser has told the move: a screen reader that sees the control it reads
// vanish first finds a place of its own, takes the real move for one it made already, and says
// nothing of the new window (Orca, from the start window to the personal data).
const HIDE_AFTER_FOCUS_MS = 400;
const hidingSoon = new Map();   // window -> its timer

function stopHiding(win) {
  clearTimeout(hidingSoon.get(win));
  hidingSoon.delete(win);
  win.classList.remove('leaving');
}

// Out of sight and out of reach of the mouse at once; out of the page a moment later.
function hideSoon(win) {
  stopHiding(win);
  win.classList.add('leaving');
  hidingSoon.set(win, setTimeout(() => {
    hidingSoon.delete(win);
    win.classList.remove('leaving');
    hideWindow(win);
  }, HIDE_AFTER_FOCUS_MS));
}

// The window the keyboard left last, and when (a window is often hidden by the activation of
// the window the keyboard went to).
let keyboardLeft = { win: null, at: 0 };
document.addEventListener('focusin', (e) => {
  const from = windowOf(e.relatedTarget);
  if (from && from !== windowOf(e.target)) keyboardLeft = { win: from, at: performance.now() };
}, true);

async function applyCommands(commands) {
  const later = new Set();
  const hide = (win) => {
    if (win.contains(document.activeElement)) later.add(win);
    else if (keyboardLeft.win === win && performance.now() - keyboardLeft.at < HIDE_AFTER_FOCUS_MS) hideSoon(win);
    else hideWindow(win);
  };
  for (const c of commands) {
    if (quib.ended) return;
    const win = $(c.window);
    switch (c.kind) {
      case 'load': if (loadHandlers[c.window]) loadHandlers[c.window](); break;
      case 'centre': centre(win); break;
      case 'show':
        later.delete(win);
        stopHiding(win);
        win.hidden = false;
        if (win.dataset.centre) centre(win);
        break;
      case 'raise': raise(win); break;
      case 'focus': focusIn(win, c.control); break;
      case 'activate': await activated(win); break;
      case 'activation': if (activateHandlers[c.window]) await activateHandlers[c.window](); break;
      case 'hide': hide(win); break;
      case 'unload':
        if (unloadHandlers[c.window]) await unloadHandlers[c.window]();
        hide(win);
        break;
      case 'end': await endGame(); return;
      default: break;
    }
  }
  // Still with the keyboard: no other window took it, so nothing is told too early.
  later.forEach((win) => (win.contains(document.activeElement) ? hideWindow(win) : hideSoon(win)));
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
    // A box without a title is named by its text, which then is not read a second time as its
    // description.
    box.setAttribute('aria-labelledby', title ? 'msgTitle' : 'msgText');
    if (title) box.setAttribute('aria-describedby', 'msgText');
    else box.removeAttribute('aria-describedby');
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
      lastBoxClosed = performance.now();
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
    centreBox();
    first.focus();
  });
  // A box right after another opens only once the keyboard is back where it was (as hideSoon
  // above: a screen reader that sees the focused button vanish finds the new box's button itself
  // and then says nothing of it).
  const settled = () => {
    const wait = lastBoxClosed + HIDE_AFTER_FOCUS_MS - performance.now();
    return wait > 0 ? new Promise((resolve) => setTimeout(resolve, wait)) : null;
  };
  const p = modalChain.then(settled).then(run);
  modalChain = p.catch(() => {});
  return p;
}
let lastBoxClosed = -Infinity;

// (On a narrow screen the box is a sheet at the bottom: quib.css overrides the place.)
function centreBox() {
  const box = $('msgBox');
  box.style.left = '0px';
  box.style.top = '0px';
  box.style.left = Math.round((window.innerWidth - box.offsetWidth) / 2) + 'px';
  box.style.top = Math.round((window.innerHeight - box.offsetHeight) / 2) + 'px';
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
      if (text.trim() === '') o.setAttribute('aria-label', pageText('emptyEntry'));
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

// ---------- keyboard ----------

// The keyboard's part of the window manager: a key goes to the host with what the window that
// has the keyboard offers (its tab stops, its access keys), and the answer is carried out.
function onKey(e) {
  if (modalOpen() || quib.ended || !M) return;
  // F6 goes to the page's own bar and back (pageBarKey), as it moves between a program's panes:
  // Tab stays inside a window, as on the desktop.
  if (plainF6(e) && enterPageBar()) {
    e.preventDefault();
    return;
  }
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

// ---------- title bars ----------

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
  // Named for what it does where that is the end of the game, not like the window's own
  // "Schliessen" button.
  b.setAttribute('aria-label', $(id).dataset.close === 'end' ? pageText('closeEnds') : $('msgButtons').dataset.closebox);
  b.tabIndex = -1;
  b.addEventListener('click', onClose);
  title.append(b);
}
