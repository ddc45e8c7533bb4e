// The web player's windows one by one: what each window's controls do and how it shows what the
// host returns (start, personal data, main, save and load, high scores and ratings, statistics,
// the end). Each adapter forwards to the host and draws; the desk carries out window steps.
'use strict';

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

// Unloaded at the end of a run: the counters are written then and no more after.
let introUnloaded = false;
unloadHandlers.frmIntro = async () => {
  await decide(() => M.introUnload());
  introUnloaded = true;
};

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
  // The keyboard lands on an answer, which screen readers read without the question.
  announce(s.question);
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

// Answers that lead on; a refused one keeps the question and says why in a message box.
const NEW_QUESTION = new Set([1, 2, 5]);   // game over, next level, accepted

async function answer() {
  const t0 = performance.now();
  const r = M.answer();
  quib.answerMs.push(performance.now() - t0);
  const s = M.mainState();
  render(s);
  await flushMessages();
  // The keyboard stays on "Antworten" (or the answer): the new question is told, after the
  // boxes the answer brought.
  if (NEW_QUESTION.has(r.outcome)) announce(s.question);
  saveCounters();
  await persist();
  quib.answered++;
  return r.outcome;
}

// What the main window shows, to see whether a command changed it.
const mainShown = () => [...document.querySelectorAll('#lblLevel, #lblIQ, #lblFrage, #answers label')]
  .map((el) => (el.hidden ? '' : el.textContent)).join('\n');

async function menuCommand(command) {
  closeMenus();
  M.newDecision();
  const before = mainShown();
  const r = await decide(() => M.menuCommand(command), (d) => { if (d.view) render(d.view); });
  await apply(r);
  // A new game's first question, told where the keyboard is.
  if (r.view && !quib.ended && mainShown() !== before) announce(r.view.question);
}

// The main window becoming active hides every secondary window.
activateHandlers.frmMain = () => apply(M.mainActivated());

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

// `told`: what a screen reader hears of the step, from the step and the list as it was before.
function savStep(r, told) {
  if (r.clearText) $('txtSAV').value = '';
  const before = savList.items.length;
  if (r.refreshList) savList.set(r.names);
  if (r.saved || r.loaded) gameSaved();
  if (r.loaded) {
    if (!mainLoaded) mainLoaded = true;
    render(r.view);
    $('savClose').disabled = false;
    $('savClose').focus();
  }
  // The keyboard stays in the box or on the button: what happened is told.
  const text = told && told(r, before);
  if (text) announce(text);
}

async function savOK() {
  M.newDecision();
  const typed = $('txtSAV').value;
  await decide(() => M.savOk(typed, savList.index), (r) => savStep(r, () =>
    (r.saved ? pageText('saved', typed.trim()) : r.loaded ? pageText('loaded') : '')));
}

// A deletion is told only when the list lost the entry (a failure has said so in a box).
async function savDelete() {
  const entry = savList.items[savList.index];
  await decide(() => M.savDelete(savList.index), (r) => savStep(r, (step, before) =>
    (entry !== undefined && step.refreshList && step.names.length < before ? pageText('deleted', entry.trim()) : '')));
}

async function savDeleteAll() {
  await decide(() => M.savDeleteAll(), (r) => savStep(r, (step, before) =>
    (before > 0 && step.refreshList && step.names.length === 0 ? pageText('allDeleted') : '')));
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

// The selected score's rating is told by its label (a live region) as it changes, and is the
// list's description when the keyboard comes back to it (the label's own name is "Bewertung").
function describeHighScores() {
  const text = $('hsLabel').textContent;
  if (text) $('lstHighScore').setAttribute('aria-description', text);
  else $('lstHighScore').removeAttribute('aria-description');
}
const hsList = new ListBox($('lstHighScore'), (i, line) => {
  const r = M.highScoreSelect(line);
  if (r.kind === 'cleared') { $('hsBild').hidden = true; $('hsLabel').textContent = ''; }
  else if (r.kind === 'shown') showRating($('hsLabel'), $('hsBild'), r);
  describeHighScores();
});
activateHandlers.frmHighScore = () => hsList.set(M.highScoreLines());

async function hsDelete() {
  M.newDecision();
  await decide(() => M.highScoreClear(), (r) => {
    if (!r.cleared) return;
    $('hsLabel').textContent = M.ratingTexts().cleared;
    $('hsBild').hidden = true;
    hsList.set(M.highScoreLines());
    describeHighScores();
  });
}

// Unloaded by the close box: shown again, the windows start as loaded anew.
unloadHandlers.frmHighScore = () => {
  hsList.set([]);
  $('hsLabel').textContent = '';
  describeHighScores();
  $('hsBild').hidden = true;
  $('hsBild').removeAttribute('src');
};
// The IQ button is read as its caption and what it does.
function nameIQButton() {
  $('bwIQ').setAttribute('aria-label', $('bwIQ').textContent + pageText('iqAction'));
}

unloadHandlers.frmBewertung = () => {
  setCaption($('bwIQ'), $('bwIQ').dataset.caption);
  nameIQButton();
  $('bwLabel').textContent = '';
  $('bwOK').removeAttribute('aria-description');
  $('bwIQ').removeAttribute('aria-description');
  $('bwBild').hidden = true;
  $('bwBild').removeAttribute('src');
};

// The rating is read where the keyboard is, on OK or on the IQ button: as their description.
activateHandlers.frmBewertung = () => {
  const r = M.currentRating();
  if (r) showRating($('bwLabel'), $('bwBild'), r);
  const text = $('bwLabel').textContent;
  for (const id of ['bwOK', 'bwIQ']) {
    if (text) $(id).setAttribute('aria-description', text);
    else $(id).removeAttribute('aria-description');
  }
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
