// The page's start on sites of three sizes, for scripts/bench: the demo; the demo with 3,000 small
// extra pictures in its picture folder; the demo with one unused picture of 100 MB. Each made by
// publishing a generated data folder. For each: navigation until the start window is up on a
// first visit (a fresh browser context) and on a repeat visit (the same context), and what the
// repeat visit writes to IndexedDB (records and bytes of their contents).
//   node bench_sites.mjs SITE QUIBGAME_LEVEL DATA_FOLDER RUNS   prints one JSON line of medians.
// Exits 1 when a site does not start.
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import puppeteer from 'puppeteer-core';
import { playerOf, publish, dataWithPictures, serve, visit } from './sites_lib.mjs';

const [site, levelTool, dataFolder, runsArg] = process.argv.slice(2);
const runs = Number(runsArg || 5);
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'quib-bench-sites-'));
const player = playerOf(site, path.join(tmp, 'player'));

const sites = {};
sites.demo = path.join(tmp, 'demo');
publish(levelTool, dataFolder, sites.demo, player);
sites.files3000 = path.join(tmp, 'files3000');
publish(levelTool, dataWithPictures(dataFolder, path.join(tmp, 'files3000-data'), 3000), sites.files3000, player);
sites.big100mb = path.join(tmp, 'big100mb');
const bigData = path.join(tmp, 'big100mb-data');
fs.cpSync(dataFolder, bigData, { recursive: true });
const big = Buffer.alloc(100 * 1024 * 1024);
for (let i = 0; i < big.length; i += 4096) big.writeUInt32LE((i * 2654435761) >>> 0, i);
big.write('BM', 0);
fs.writeFileSync(path.join(bigData, 'QuibPics', 'unused_big.bmp'), big);
publish(levelTool, bigData, sites.big100mb, player);

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const server = await serve(sites.demo);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quib-bench-'));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, userDataDir: profile,
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run'],
});
const result = {};
let failed = false;
try {
  for (const [name, root] of Object.entries(sites)) {
    server.root = root;
    const first = [], repeat = [], puts = [], bytes = [], fetched = [];
    for (let i = 0; i < runs; ++i) {
      const context = await browser.createBrowserContext();
      for (const visitNo of [0, 1]) {
        const r = await visit(context, server, 300000);
        await r.page.close();
        if (r.failed) {
          console.error(`${name}: visit ${visitNo + 1} did not start: ${r.failed}`);
          failed = true;
        }
        if (visitNo === 0) {
          first.push(r.ms);
        } else {
          repeat.push(r.ms);
          puts.push(r.puts.length);
          bytes.push(r.puts.reduce((sum, [, n]) => sum + n, 0));
          fetched.push(r.data.length);
        }
      }
      await context.close();
    }
    result[name] = { first_ms: median(first), repeat_ms: median(repeat), repeat_idb_puts: median(puts),
      repeat_idb_bytes: median(bytes), repeat_data_fetches: median(fetched) };
  }
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
  fs.rmSync(tmp, { recursive: true, force: true });
}
console.log(JSON.stringify(result));
process.exit(failed ? 1 : 0);
