// The windows' controls as the page's script shows them: places in twips, captions with their
// access keys, and captions that shrink to fit their control. The windows themselves are written
// into index.html from the game's description of them when the player is built.
'use strict';

const TWIPS_PER_PX = 15;
const px = (tw) => Math.round(tw / TWIPS_PER_PX) + 'px';

function place(el) {
  const [l, t, w, h] = el.dataset.tw.split(',').map(Number);
  el.style.left = px(l);
  el.style.top = px(t);
  if (w) el.style.width = px(w);
  if (h) el.style.height = px(h);
  // A picture keeps the desktop's proportions when the narrow layout scales it to the width.
  if (el.tagName === 'IMG' && w && h) el.style.setProperty('--ar', `${w} / ${h}`);
}

// The narrow layout (quib.css): phones, tablets and windows narrower than the widest window. The
// page writer puts the same media query into the style sheet and into the desk's data-narrow.
const narrowScreen = matchMedia(document.getElementById('desk').dataset.narrow);

// A control's own font, written by the page writer as CSS declarations in data-font: the page's
// Content-Security-Policy refuses style attributes, and styles set from a script are allowed.
function ownFont(el) {
  const font = {};
  for (const decl of (el.dataset.font || '').split(';')) {
    const at = decl.indexOf(':');
    if (at > 0) font[decl.slice(0, at).trim()] = decl.slice(at + 1).trim();
  }
  return font;
}

function setFont(el) {
  const font = ownFont(el);
  for (const [name, value] of Object.entries(font)) el.style.setProperty(name, value);
  // What the narrow layout grows to 16 pixels or more (quib.css).
  if (font['font-size']) el.style.setProperty('--own-size', font['font-size']);
}

// "&Laden" → "Laden" with the L underlined and Alt+L as access key. A menu item announces only
// its function key: its letter works while its menu is open, Alt with it opens another menu.
function setCaption(el, caption) {
  el.textContent = '';
  const at = caption.indexOf('&');
  const key = el.dataset.key;
  const menuItem = el.getAttribute('role') === 'menuitem' && !el.hasAttribute('aria-haspopup');
  const text = document.createElement('span');
  el.removeAttribute('aria-keyshortcuts');
  if (at >= 0 && at + 1 < caption.length) {
    text.append(caption.slice(0, at));
    const u = document.createElement('u');
    u.textContent = caption[at + 1];
    text.append(u, caption.slice(at + 2));
    el.dataset.acc = caption[at + 1].toLowerCase();
    if (!menuItem) el.setAttribute('aria-keyshortcuts', 'Alt+' + caption[at + 1].toUpperCase() + (key ? ' ' + key : ''));
  } else {
    text.append(caption);
    delete el.dataset.acc;
  }
  if (key && (menuItem || at < 0)) el.setAttribute('aria-keyshortcuts', key);
  el.append(text);
  if (key) {
    const k = document.createElement('span');
    k.textContent = key;
    k.setAttribute('aria-hidden', 'true');
    el.append(k);
  }
}

function layout() {
  document.querySelectorAll('[data-tw]').forEach(place);
  document.querySelectorAll('[data-font]').forEach(setFont);
  document.querySelectorAll('[data-caption]').forEach((el) => setCaption(el, el.dataset.caption));
  document.querySelectorAll('.window[data-client]').forEach((win) => {
    const [w, h] = win.dataset.client.split(',').map(Number);
    const client = win.querySelector('.client');
    client.style.width = px(w);
    client.style.height = px(h);
  });
  const answers = document.getElementById('answers');
  if (answers) Object.assign(answers.style, { left: '-2px', top: '-2px', width: '100%', height: '100%' });
  watchFits();
}

// ---------- captions that shrink to fit ----------

// Whether the caption fits its control: an option's caption (its span) within the option's
// height and width, a label's text within the label.
function fits(el) {
  const text = el.querySelector(':scope > span');
  if (text) return text.offsetHeight <= el.clientHeight && text.scrollWidth <= text.clientWidth;
  return el.scrollHeight <= el.clientHeight && el.scrollWidth <= el.clientWidth;
}

// The largest font, from the control's own size down to three quarters of it, in which the
// caption fits, as the desktop picks it. A hidden control is measured when it is shown.
function fitCaption(el) {
  el.style.fontSize = ownFont(el)['font-size'] || '';
  // On a narrow screen the caption wraps in its sheet instead (and is refitted when the screen
  // turns wide).
  if (el.closest('[hidden]') || narrowScreen.matches) return;
  const size = Math.round(parseFloat(getComputedStyle(el).fontSize));
  const smallest = Math.floor((size * 3 + 3) / 4);
  for (let s = size; s >= smallest; --s) {
    el.style.fontSize = s + 'px';
    if (fits(el)) return;
  }
}

function fitAll() {
  document.querySelectorAll('[data-fit=shrink]').forEach(fitCaption);
}

// Refitted when a caption changes (only the shrinking controls are watched, not the lists that
// may hold thousands of lines) and when a control or window is shown.
function watchFits() {
  const captions = new MutationObserver((changes) => {
    const seen = new Set();
    for (const c of changes) {
      const node = c.target.nodeType === Node.ELEMENT_NODE ? c.target : c.target.parentElement;
      const el = node && node.closest('[data-fit=shrink]');
      if (el && !seen.has(el)) { seen.add(el); fitCaption(el); }
    }
  });
  document.querySelectorAll('[data-fit=shrink]').forEach((el) =>
    captions.observe(el, { subtree: true, childList: true, characterData: true }));
  new MutationObserver(fitAll).observe(document.getElementById('desk'),
    { subtree: true, attributes: true, attributeFilter: ['hidden'] });
  narrowScreen.addEventListener('change', fitAll);
  fitAll();
}
