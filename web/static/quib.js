// The web player's start: the start window on show with its picture from the page's own markup
// while the host loads and the saved data is claimed and installed beside it; then every control
// wired to its window's adapter, the keys and window activation to the desk, and the start window
// handed to the window manager. Loaded last of the page's scripts: it uses the names the others
// define.
'use strict';

// ---------- the start window before the host ----------

// When the start window came into sight (performance.now()): its timer counts from then.
let introShownAt = 0;

function replayHeldKeys() {
  const keys = heldKeys;
  heldKeys = [];
  for (const k of keys) onKey({ ...k, preventDefault() {} });
}

// The start window is in sight from the page's markup (its picture, frame and title written in
// at build time, centred by the style sheet): here it is placed as the window manager places
// windows, and its timer counts from when its picture is there. The window manager takes it over
// when the host is up.
function showStartWindow() {
  layout();
  const win = $('frmIntro');
  win.classList.remove('early');
  centre(win);
  raise(win);
  const img = $('imgIntro');
  const seen = () => { if (!introShownAt) introShownAt = performance.now(); };
  // A picture that cannot be loaded does not hold the timer back.
  if (img.complete) seen();
  else {
    img.addEventListener('load', seen, { once: true });
    img.addEventListener('error', seen, { once: true });
  }
}

// The host's module factory. Its script is added here rather than in the page, so that it and its
// .wasm are asked for only once the start window is drawn: fetched earlier (preloaded), they held
// back the picture of a first visit in the benchmark, and the window's timer gives them time.
function hostScript() {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = 'quibgame.js';
    script.addEventListener('load', () => resolve(QuibModule));
    script.addEventListener('error', () => reject(new Error('quibgame.js')));
    document.body.append(script);
  });
}

function wire() {
  buildIntro();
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
    const before = $('bwLabel').textContent;
    activateHandlers.frmBewertung();
    // The keyboard stays on the button: a new rating is told.
    if ($('bwLabel').textContent !== before) announce($('bwLabel').textContent);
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
  showStartWindow();
  // The saved data is claimed while the host loads.
  const claimed = claimData();
  M = await (await hostScript())();
  quib.state = () => M.mainState();
  // For the benchmark: the host and the main window's drawing.
  quib.host = M;
  quib.render = render;
  // Settles when the windows have finished what the last event started.
  quib.idle = () => Promise.all([savActivation, syncChain]);
  if (!(await claimed))
    throw new Error(pageText('otherPage'));
  await mountData();
  mkdirs('/quib/data');
  mkdirs('/quib/config');
  quib.kept = keepStorage();
  await installData();
  // Wired only now: a click into the start window shown meanwhile is not yet the window
  // manager's to hear of (it shows and activates the window itself below).
  wire();
  // The boot's message boxes take the keys themselves.
  holdingKeys = false;
  const booted = await decide(() => M.boot());
  quib.bootMs = performance.now();
  $('loading').hidden = true;
  if (!booted.ok) {
    await endGame();
    return;
  }
  await showWindow('frmIntro');
  if (!introShownAt) introShownAt = performance.now();
  replayHeldKeys();
  startTimer();
  // After the keys held while loading: a note's box would take them.
  tellStartNotes();
}

// The start window's timer runs for the whole visit: it counts the seconds played. It has run
// since the window came into sight: the ticks due by now are counted at once (the choices appear
// with the last of them when the host took longer than their three seconds), the rest at its pace.
function startTimer() {
  let ticks = 0;
  const tick = () => {
    if (quib.ended) return;
    if (++ticks % COUNTERS_EVERY_TICKS === 0) saveCounters();
    if (M.introTick()) {
      revealChoices();
      $('frmIntro').focus();
    }
    if (!$('frmStatistik').hidden) statistics(false);
  };
  const every = introTexts.tickMs;
  const due = Math.floor((performance.now() - introShownAt) / every);
  for (let i = 0; i < due; ++i) tick();
  setTimeout(() => {
    tick();
    setInterval(tick, every);
  }, Math.max(0, introShownAt + (due + 1) * every - performance.now()));
}

start().then(settleStart.resolve, (e) => {
  releaseData();
  failStart(e);
});
