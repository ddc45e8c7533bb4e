// The page's start on published sites, in headless Chromium: a repeat visit fetches and writes
// none of the unchanged data files, a changed file is fetched and installed again, a file the
// server does not give stops the start with a German message naming it (a busy server or a cut
// connection is tried once more), a start that stops half-way leaves nothing taken for
// installed, a manifest without digests works as before, and a site of 3,000 files starts with
// a few fetches at a time.
//   node sites.mjs SITE QUIBGAME_LEVEL DATA_FOLDER
// SITE: a built site (its player files are published anew with the demo).
import fs from 'node:fs';
import path from 'node:path';
import { checks, launchChromium } from './testlib.mjs';
import { playerOf, publish, dataWithPictures, serve, visit, demoSite } from './sites_lib.mjs';

const { check, same, stopped, exit } = checks();

const { site, levelTool, dataFolder, tmp, player, data, demo } = demoSite('sites');
const manifestOf = (s) => JSON.parse(fs.readFileSync(path.join(s, 'data', 'manifest.json'), 'utf8'));
const listed = (s) => { const m = manifestOf(s); return [...m.content, ...m.seed].map((n) => '/data/' + n).sort(); };
// The data files among IndexedDB's writes (a folder's record is rewritten whenever a file in it
// is loaded at the start, and holds no bytes).
const dataPuts = (r) => r.puts.filter(([key, bytes]) => key.startsWith('/quib/data/') && bytes > 0).map(([key]) => key).sort();

const server = await serve(demo);
const browser = await launchChromium('quib-chromium-');
// A visit whose page is closed at once, so the next one can take the data.
const visitOnce = async (context) => {
  const r = await visit(context, server);
  await r.page.close();
  return r;
};

try {
  // ---- first and repeat visits of the demo ----
  const context = await browser.createBrowserContext();
  const first = await visitOnce(context);
  check(!first.failed, `first visit starts ${first.failed}`);
  same([...new Set(first.data)].sort(), ['/data/manifest.json', ...listed(demo)].sort(), 'first visit: every listed file fetched');
  check(first.fetchesMost <= 8, `first visit: at most 8 data files under way at once (${first.fetchesMost})`);
  check(dataPuts(first).length >= listed(demo).length, `first visit: the files written to IndexedDB (${dataPuts(first).length})`);

  const repeat = await visitOnce(context);
  check(!repeat.failed, `repeat visit starts ${repeat.failed}`);
  same(repeat.data, ['/data/manifest.json'], 'repeat visit: only the manifest fetched');
  same(dataPuts(repeat), [], 'repeat visit: no data file written to IndexedDB');
  console.log(`     repeat visit wrote ${repeat.puts.length} record(s) to IndexedDB: ${JSON.stringify(repeat.puts)}`);

  // A changed picture is fetched and installed again; nothing else.
  const picture = 'QuibPics/brief.gif';
  const changed = Buffer.concat([fs.readFileSync(path.join(data, picture)), Buffer.from('changed')]);
  fs.writeFileSync(path.join(data, picture), changed);
  publish(levelTool, data, demo, player);
  const third = await visit(context, server);
  check(!third.failed, `after a change the visit starts ${third.failed}`);
  same(third.data, ['/data/manifest.json', '/data/' + picture], 'after a change: only the changed file fetched');
  same(dataPuts(third), ['/quib/data/' + picture], 'after a change: only the changed file written to IndexedDB');
  const installed = await third.page.evaluate((p) => Array.from(window.quib.host.FS.readFile(p)), '/quib/data/' + picture);
  check(Buffer.from(installed).equals(changed), 'after a change: the new bytes installed');
  await third.page.close();

  // A start that stops half-way (one changed file in, the other missing), then the site goes back
  // to the files before: what that start wrote is not taken for the earlier version.
  const [inFirst, missing] = ['QuibPics/automat.gif', 'QuibPics/pforte.bmp'];
  const earlier = new Map([inFirst, missing].map((n) => [n, fs.readFileSync(path.join(data, n))]));
  for (const [n, bytes] of earlier) fs.writeFileSync(path.join(data, n), Buffer.concat([bytes, Buffer.from('new')]));
  publish(levelTool, data, demo, player);
  server.faults.set('/data/' + missing, [404, 404]);
  const halfway = await visit(context, server);
  server.faults.clear();
  check(halfway.failed.includes('data/' + missing), `a start that stops half-way: "${halfway.failed}"`);
  // What it has written so far reaches IndexedDB when the page writes back (as it does when it
  // goes out of sight).
  await halfway.page.evaluate(() => persist());
  await halfway.page.close();
  for (const [n, bytes] of earlier) fs.writeFileSync(path.join(data, n), bytes);
  publish(levelTool, data, demo, player);
  const back = await visit(context, server);
  check(!back.failed, `the site back as before: the visit starts ${back.failed}`);
  const backBytes = await back.page.evaluate((p) => Array.from(window.quib.host.FS.readFile(p)), '/quib/data/' + inFirst);
  check(Buffer.from(backBytes).equals(earlier.get(inFirst)), 'the site back as before: the earlier bytes installed');
  await back.page.close();
  await context.close();

  // ---- files the server does not give ----
  const level = '/data/Level001.qib';
  const faults = [
    { what: 'missing file', answers: [404, 404], says: 'data/Level001.qib kann nicht vom Server geladen werden (HTTP 404)', asked: 1 },
    { what: 'server error twice', answers: [500, 500], says: 'data/Level001.qib kann nicht vom Server geladen werden (HTTP 500)', asked: 2 },
    { what: 'connection cut twice', answers: ['cut', 'cut'], says: 'data/Level001.qib kann nicht vom Server geladen werden (Netzwerkfehler)', asked: 2 },
    { what: 'busy server once', answers: [503], says: '', asked: 2 },
    { what: 'connection cut once', answers: ['cut'], says: '', asked: 2 },
  ];
  for (const f of faults) {
    const c = await browser.createBrowserContext();
    server.faults.set(level, [...f.answers]);
    const r = await visitOnce(c);
    server.faults.clear();
    if (f.says) same(r.failed, 'QuibGame konnte nicht geladen werden: ' + f.says, `${f.what}: the start stops naming the file`);
    else check(!r.failed, `${f.what}: tried again, the game starts ${r.failed}`);
    same(r.data.filter((u) => u === level).length, f.asked, `${f.what}: asked ${f.asked} time(s)`);
    if (f.says) {
      // Nothing of the failed start is taken for installed: the next visit fetches it and starts.
      const again = await visitOnce(c);
      check(!again.failed && again.data.includes(level), `${f.what}: the next visit installs it and starts ${again.failed}`);
    }
    await c.close();
  }

  // ---- a site of an older publish: no digests, everything fetched at each visit ----
  const old = path.join(tmp, 'old');
  fs.cpSync(demo, old, { recursive: true });
  const m = manifestOf(old);
  fs.writeFileSync(path.join(old, 'data', 'manifest.json'), JSON.stringify({ content: m.content, seed: m.seed }));
  server.root = old;
  {
    const c = await browser.createBrowserContext();
    const a = await visitOnce(c);
    const b = await visitOnce(c);
    check(!a.failed && !b.failed, 'a manifest without digests: both visits start');
    same(b.data.filter((u) => m.content.includes(u.slice(6))).sort(), m.content.map((n) => '/data/' + n).sort(),
      'a manifest without digests: the repeat visit fetches the content again');
    await c.close();
  }

  // ---- 3,000 small files ----
  const many = path.join(tmp, 'many');
  publish(levelTool, dataWithPictures(dataFolder, path.join(tmp, 'many-data'), 3000), many, player);
  server.root = many;
  {
    const c = await browser.createBrowserContext();
    const a = await visitOnce(c);
    check(!a.failed, `3,000 extra files: the first visit starts (${a.ms.toFixed(0)} ms) ${a.failed}`);
    check(a.data.length > 3000, `3,000 extra files: all fetched (${a.data.length})`);
    check(a.fetchesMost <= 8, `3,000 extra files: at most 8 under way at once (${a.fetchesMost})`);
    const b = await visitOnce(c);
    check(!b.failed, `3,000 extra files: the repeat visit starts (${b.ms.toFixed(0)} ms)`);
    same(b.data, ['/data/manifest.json'], '3,000 extra files: the repeat visit fetches only the manifest');
    await c.close();
  }
} catch (e) {
  stopped(e);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(tmp, { recursive: true, force: true });
}

exit('all checks passed');
