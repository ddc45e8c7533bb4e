// The web player's times in headless Chromium, for scripts/bench:
//   load: navigation to the first question on screen (the engine started, the data in IndexedDB,
//         the main window's FillInForm drawn), on a first visit (a fresh browser context); the
//         start window's three seconds and the player's typing are not counted;
//   answer: one answer in the engine (AnswerQuestion with FillInForm and FillInList, in wasm),
//         and with the main window drawn from it.
//   node bench.mjs SITE RUNS   prints one JSON line with the medians in ms.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import puppeteer from 'puppeteer-core';

const [site, runsArg] = process.argv.slice(2);
const runs = Number(runsArg || 11);
const root = path.resolve(site);
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.css': 'text/css', '.json': 'application/json' };
const server = http.createServer((req, res) => {
  const url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  const file = path.join(root, url.endsWith('/') ? url + 'index.html' : url);
  if (!file.startsWith(root)) { res.writeHead(403).end(); return; }
  fs.readFile(file, (err, body) => {
    if (err) { res.writeHead(404).end(); return; }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    res.end(body);
  });
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}/`;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quib-bench-'));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, userDataDir: profile,
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run'],
});
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const load = [], engine = [], drawn = [];
try {
  for (let i = 0; i < runs; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(base, { waitUntil: 'load' });
    const r = await page.evaluate(async () => {
      await window.quib.ready;
      const M = window.quib.host;
      window.quib.render(M.mainLoad());
      const first = performance.now();   // since the navigation started
      // The page's clock has a coarse grain (0.1 ms): answers are timed in blocks of 50.
      // Answer 1 leads from question 1 on to a question whose answer 1 comes back to itself.
      const answer = () => { M.select(0); M.answer(); };
      for (let k = 0; k < 20; ++k) answer();
      const engine = [], drawn = [];
      for (let block = 0; block < 5; ++block) {
        let t0 = performance.now();
        for (let k = 0; k < 50; ++k) answer();
        engine.push((performance.now() - t0) / 50);
        t0 = performance.now();
        for (let k = 0; k < 50; ++k) { answer(); window.quib.render(M.mainState()); }
        drawn.push((performance.now() - t0) / 50);
      }
      return { first, engine, drawn };
    });
    load.push(r.first);
    engine.push(median(r.engine));
    drawn.push(median(r.drawn));
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(JSON.stringify({ load_ms: median(load), answer_ms: median(engine), answer_drawn_ms: median(drawn) }));
