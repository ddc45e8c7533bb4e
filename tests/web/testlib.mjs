// What the page's browser tests share: checks that print their result and count the failures,
// and headless Chromium with a profile of its own that goes when the browser is closed.
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import { execFileSync } from 'node:child_process';
import puppeteer from 'puppeteer-core';

export function checks() {
  const t = { failures: 0 };
  t.check = (ok, what) => {
    if (ok) console.log('ok   ' + what);
    else { console.log('FAIL ' + what); t.failures++; }
  };
  t.same = (a, b, what) => {
    const ok = JSON.stringify(a) === JSON.stringify(b);
    t.check(ok, what);
    if (!ok) console.log('     got:      ' + JSON.stringify(a) + '\n     expected: ' + JSON.stringify(b));
  };
  // A test that stopped on an exception: counted, with where it stopped.
  t.stopped = (e) => {
    console.log('FAIL ' + (e.stack || e));
    t.failures++;
  };
  t.exit = (passed) => {
    console.log(t.failures ? `${t.failures} check(s) failed` : passed);
    process.exit(t.failures ? 1 : 0);
  };
  return t;
}

// Chromium (CHROMIUM, default Debian's) headless; `args` are added to the usual ones.
export async function launchChromium(prefix, { args = [], keepStorage: keep = true, ...options } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run', ...args],
    ...options,
  });
  // The browser keeps each site's storage when asked, as for a site its player uses (storage.mjs
  // launches with keepStorage: false to see the refusal).
  if (keep) await keepStorage(browser);
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Grants the browser's contexts, this one's and those made later, what navigator.storage.persist()
// asks for; headless Chromium refuses it otherwise.
export async function keepStorage(browser) {
  const cdp = await browser.target().createCDPSession();
  const grant = (id) => cdp.send('Browser.grantPermissions',
    { permissions: ['durableStorage'], ...(id ? { browserContextId: id } : {}) });
  await grant();
  const create = browser.createBrowserContext.bind(browser);
  browser.createBrowserContext = async (...a) => {
    const context = await create(...a);
    await grant(context.id);
    return context;
  };
}

// The native reference: `quibgame-level play --json` with these answers and player name, on a
// copy of the data folder (a game over writes its high-score table). One step a line.
export function nativePlay(levelTool, dataFolder, answers, name) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'quib-native-'));
  try {
    fs.cpSync(dataFolder, copy, { recursive: true });
    return execFileSync(levelTool, ['play', copy, '--answers', answers.join(','), '--name', name, '--json'],
      { encoding: 'utf8' }).trim().split('\n').map((l) => JSON.parse(l));
  } finally {
    fs.rmSync(copy, { recursive: true, force: true });
  }
}

// What the page's main window shows, as the native tool reports a screen (plus the question as
// it is drawn, shownText).
export function mainScreen(page) {
  return page.evaluate(() => {
    const s = window.quib.state();
    return {
      level: document.getElementById('lblLevel').textContent,
      iq: document.getElementById('lblIQ').textContent,
      text: s.question,
      shownText: document.getElementById('lblFrage').textContent,
      options: [...document.querySelectorAll('#answers label')].map((l) => (l.hidden ? null : l.querySelector('span').textContent)),
      inventory: [...document.querySelectorAll('#lstGegenstaende [role=option]')].map((o) => (o.textContent === ' ' ? '' : o.textContent)),
      // The picture on show: its file name, when the picture element is visible.
      picture: document.getElementById('imgBild').hidden ? null : s.picture.split('\\').pop().split('/').pop(),
      noPictureNotice: !document.getElementById('lblKeinBild').hidden,
    };
  });
}

// A step of `play --json` as mainScreen reports it (without shownText).
export function nativeScreen(step) {
  const s = step.screen;
  return { level: s.level, iq: s.iq, text: s.text, options: s.options, inventory: s.inventory,
    picture: s.picture, noPictureNotice: s.noPictureNotice };
}
