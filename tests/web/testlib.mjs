// What the page's browser tests share: checks that print their result and count the failures,
// and headless Chromium with a profile of its own that goes when the browser is closed.
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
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
