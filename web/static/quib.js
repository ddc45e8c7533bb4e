// The web player's start: every control wired to its window's adapter, the keys and window
// activation to the desk, then the host loaded, the saved data claimed and installed, and the
// start window shown. Loaded last: it uses the names the page's other scripts define.
'use strict';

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
    nameIQButton();
    activateHandlers.frmBewertung();
  });
  nameIQButton();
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
    throw new Error(pageText('otherPage'));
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
  tellStartNotes();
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
  $('loading').textContent = pageText('loadFailed', e && e.message ? e.message : String(e));
  throw e;
});
