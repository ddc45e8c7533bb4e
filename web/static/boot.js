// The page's first script, the only one in its markup. The start window stands in the markup
// with its picture; everything else waits until that picture is on the screen: the other windows
// (written into a template, so the browser neither styles nor lays them out before), then the
// page's scripts, in order. Until then they would take the thread and the cores the browser needs
// to draw the picture. From the first moment it holds the keys for the start and keeps what the
// tests and the benchmark read. The page's scripts are classic scripts: their top-level names
// share one scope, and this one comes first.
'use strict';

const quib = {          // what the tests and the benchmark read
  ready: null,          // the start (quib.js): settles with a usable start window or its failure
  bootMs: 0,            // navigation to a usable start window (engine up, data in IndexedDB)
  firstQuestionMs: 0,   // the main window's first FillInForm
  answerMs: [],         // the engine's time for each answer
  answered: 0,          // answers handled to their end (messages shown, files synced)
  boxesClosed: 0,       // message boxes answered
  announced: [],        // what the live region told, in order
  ended: false,
};
window.quib = quib;
let settleStart = null;
quib.ready = new Promise((resolve, reject) => { settleStart = { resolve, reject }; });

// Until the host has booted, the keys are held back and kept from the browser (F5 would reload
// the page, Tab leave it); they go to the window manager in order once it runs the window.
let holdingKeys = true;
let heldKeys = [];
function holdKey(e) {
  if (!holdingKeys) return;
  e.preventDefault();
  e.stopPropagation();
  if (e.type === 'keydown') {
    const { key, code, shiftKey, altKey, ctrlKey, metaKey } = e;
    heldKeys.push({ key, code, shiftKey, altKey, ctrlKey, metaKey });
  }
}
window.addEventListener('keydown', holdKey, true);
window.addEventListener('keyup', holdKey, true);

// A text of the page, written into it from the game's texts when the player is built (the
// data-* attributes of #pageTexts); `arg` takes the place of %1. Here because a failed start
// says one before the other scripts are there.
function pageText(name, arg = '') {
  return document.getElementById('pageTexts').dataset[name].replace('%1', () => String(arg));
}

// The start failed (a script that cannot be had, or the start itself): said in the start
// window's place, once.
let startFailed = false;
function failStart(e) {
  if (startFailed) return;
  startFailed = true;
  console.error(e);
  holdingKeys = false;
  const loading = document.getElementById('loading');
  document.getElementById('frmIntro').hidden = true;
  loading.classList.remove('sr');
  loading.hidden = false;
  loading.textContent = pageText('loadFailed', e && e.message ? e.message : String(e));
  settleStart.reject(e);
}

// The page's scripts: the controls' layout, the desk (windows, boxes, lists, menus, keys), the
// storage, the windows' adapters, the start (which adds the host's script, quibgame.js, itself),
// the page's buttons for the saves.
const PAGE_SCRIPTS = ['forms.js', 'desk.js', 'store.js', 'windows.js', 'quib.js', 'saves.js'];

function loadPage() {
  // The template stands where the windows belong: they take its place, in their order.
  const later = document.getElementById('later');
  if (later) {
    later.before(later.content);
    later.remove();
  }
  for (const src of PAGE_SCRIPTS) {
    const script = document.createElement('script');
    script.src = src;
    script.async = false;   // run in this order
    script.addEventListener('error', () => failStart(new Error(src)));
    document.body.append(script);
  }
}

// Once the start window's picture is on the screen: the browser says so where it can (element
// timing, after the frame was shown); elsewhere a frame after the picture arrived. A picture that
// cannot be had, a page out of sight (it draws no frames) and a picture slower than
// PICTURE_WAIT_MS hold nothing back.
const PICTURE_WAIT_MS = 1000;
function afterStartPicture(then) {
  let done = false;
  const go = () => {
    if (!done) {
      done = true;
      setTimeout(then);
    }
  };
  const img = document.getElementById('imgIntro');
  if (document.visibilityState !== 'visible' || (img.complete && !img.naturalWidth)) {
    go();
    return;
  }
  img.addEventListener('error', go, { once: true });
  setTimeout(go, PICTURE_WAIT_MS);
  const timing = img.getAttribute('elementtiming');
  if (timing && PerformanceObserver.supportedEntryTypes.includes('element')) {
    new PerformanceObserver((list, observer) => {
      if (list.getEntries().some((e) => e.identifier === timing)) {
        observer.disconnect();
        go();
      }
    }).observe({ type: 'element', buffered: true });
  } else {
    const drawn = () => requestAnimationFrame(go);
    if (img.complete) drawn();
    else img.addEventListener('load', drawn, { once: true });
  }
}

afterStartPicture(loadPage);
