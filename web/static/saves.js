// The page's own controls for saves that travel: every saved game as one file the browser
// downloads (to keep a copy, or to take the games to the desktop game or another browser), and
// such a file merged into this browser's saves. The host does the work with the desktop's code;
// an equal name asks as saving under a listed name does, and a refused file changes nothing.
'use strict';

const SAVES_FILE_NAME = 'QuibGame-Spielstaende.qsav';

// What a screen reader hears of an import: %1 added, %2 replaced, %3 kept.
function importedText(r) {
  return pageText('savesImported', r.added.length)
    .replace('%2', String(r.replaced.length)).replace('%3', String(r.kept.length));
}

async function exportSavesFile() {
  M.newDecision();
  const r = await decide(() => M.exportSaves());
  if (!r.bytes) return;
  // A download is a navigation to the blob, which the page's policy allows.
  const url = URL.createObjectURL(new Blob([r.bytes], { type: 'application/octet-stream' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = SAVES_FILE_NAME;
  a.hidden = true;
  document.body.append(a);
  a.click();
  a.remove();
  // Revoked later: the browser may still be reading it when click() returns.
  setTimeout(() => URL.revokeObjectURL(url), 60000);
  quib.savesExported = (quib.savesExported || 0) + 1;
  announce(pageText('savesExported'));
}

async function importSavesFile(file) {
  M.newDecision();
  // A file over the limit is refused by its size, unread: it could be anything, of any size.
  let bytes = new Uint8Array(0);
  if (file.size <= M.savesFileLimit()) {
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (e) {
      await messageBox(pageText('savesUnreadable', file.name), pageText('fileErrorTitle'), 2, false);
      return;
    }
  }
  // The save window's list (shown or not) names the games saved now, as the host's does.
  const r = await decide(() => M.importSaves(bytes, file.size), (d) => savList.set(d.names));
  quib.savesImports = (quib.savesImports || 0) + 1;
  if (r.imported) announce(importedText(r));
}

const plainF6 = (e) => e.key === 'F6' && !e.altKey && !e.ctrlKey && !e.metaKey;

// The control of the game's window the keyboard left for the page's bar (F6), given it back.
let pageBarLeft = null;
const pageBarButtons = () => [...$('pageBar').querySelectorAll('button')].filter(usable);

// F6 from a window of the game: the keyboard to the bar's first button. False while they cannot
// take it (before the game has read its settings).
function enterPageBar() {
  const first = pageBarButtons()[0];
  if (!first) return false;
  pageBarLeft = document.activeElement;
  first.focus();
  return true;
}

function leavePageBar() {
  const back = pageBarLeft;
  pageBarLeft = null;
  const win = back ? windowOf(back) : null;
  if (win && win === active && !win.hidden && usable(back)) back.focus();
  else if (active && !active.hidden) focusIn(active, '');
}

function wireSaves() {
  const bar = $('pageBar');
  // Tab, Enter and Space are the buttons' own (the window manager would take them for the active
  // window's controls); F6 goes back to the game's window; every other key, the game's function
  // keys among them, goes on to it.
  bar.addEventListener('keydown', (e) => {
    if (e.key === 'Tab' || e.key === 'Enter' || e.key === ' ') e.stopPropagation();
    if (plainF6(e) && !modalOpen() && !quib.ended) {
      e.stopPropagation();
      e.preventDefault();
      leavePageBar();
    }
  });
  $('exportSaves').addEventListener('click', () => { exportSavesFile(); });
  $('importSaves').addEventListener('click', () => { $('savesFile').click(); });
  $('savesFile').addEventListener('change', () => {
    const input = $('savesFile');
    const file = input.files && input.files[0];
    // Cleared, so that the same file chosen again is a change again.
    input.value = '';
    if (file) importSavesFile(file);
  });
  // Usable once the game has read its settings (they name the data folder).
  quib.ready.then(() => {
    if (quib.ended) return;
    $('exportSaves').disabled = false;
    $('importSaves').disabled = false;
  }, () => {});
}

wireSaves();
