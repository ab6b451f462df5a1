// Benchmarks of the web build in headless Chromium as a phone (390 × 844 CSS
// px at 3×, touch), numbers, not a test: what the files weigh, and at the
// CPU's own speed and slowed 4× (CDP Emulation.setCPUThrottlingRate), on
// localhost and on one shared 1.6 Mbit/s link with 150 ms of latency:
//   - navigation to the title fully drawn (window.toriiReady: the first frame
//     with every picture it asks for drawn and both weights of the font in);
//   - the bytes on the wire before the title, and over the whole first visit
//     (the service worker's too, until the network is quiet), with every file
//     sent more than once named;
//   - a tap to the new wall drawn, p90 over the first 30 turns of a walk of
//     every wall, and over the whole walk;
//   - memory after walking all 74 walls.
//   scripts/web.sh build && node bench/web_bench.mjs build/web/site [--quick] [--https] [--no-brotli]
//                                                                    [--gzip] [--no-walk]
// The site is served by a small server of the bench's own, with the headers
// scripts/web.sh's nginx sends: files with their length, the precompressed
// .br/.gz sibling the browser accepts, hashed names cached for good and the
// rest revalidated by ETag; and the headers of cross-origin isolation that
// measureUserAgentSpecificMemory needs. The slow link is shaped in that
// server, shared by every connection.
// Chromium asks for brotli over https and from localhost, gzip over plain
// http elsewhere (where no service worker runs): --no-brotli serves as a
// host with only gzip would, --https over TLS (HTTP/2, a certificate made
// for the run).
import http from 'node:http';
import http2 from 'node:http2';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const { chromium } = require('playwright-core');
const site = path.resolve(process.argv.slice(2).find((a) => !a.startsWith('--')) || 'build/web/site');
const quick = process.argv.includes('--quick');  // one run of each instead of several
// --gzip: compress what a static host would (all but fonts and PNGs) as it is
// sent, where the build made no .br or .gz of it.
const gzipOnTheFly = process.argv.includes('--gzip');
const walking = !process.argv.includes('--no-walk');  // --no-walk: the loading figures only
const brotli = !process.argv.includes('--no-brotli');
const tls = process.argv.includes('--https');
const ROOT = new URL('..', import.meta.url).pathname;

// The site's files carry their content's hash in their names; the build
// keeps the table from the plain names (hosts/web/publish.py).
const table = path.join(site, '..', 'files.json');
const hashed = fs.existsSync(table) ? JSON.parse(fs.readFileSync(table, 'utf8')) : {};
// What a file weighs as it is, as its gzip copy and as its brotli copy (the
// file itself where the build made no copy: fonts, sounds, PNGs).
const weigh = (file) => {
  const at = path.join(site, file), raw = fs.statSync(at).size;
  const copy = (suffix) => (fs.existsSync(at + suffix) ? fs.statSync(at + suffix).size : raw);
  return [raw, copy('.gz'), copy('.br')];
};
const published = Object.values(hashed).concat(['index.html', 'sw.js']);
const kib = (n) => (n / 1024).toFixed(0) + ' KiB';
for (const [what, test] of [['code (wasm, scripts, page)', /^(torii|web)\.[0-9a-f]+\.(js|wasm)$|^(index\.html|sw\.js)$/],
                            ['font subset', /^fonts\//], ['scene pack', /\.pack$/],
                            ['pictures, both languages', /\/pictures\//], ['sounds, Opus', /\.opus$/],
                            ['sounds, MP3', /\.mp3$/]]) {
  const files = published.filter((f) => test.test(f));
  const [raw, gzip, br] = files.map(weigh).reduce((a, w) => a.map((x, k) => x + w[k]), [0, 0, 0]);
  console.log(`${(what + ':').padEnd(27)} ${kib(raw)} as they are, ${kib(gzip)} gzip, ${kib(br)} brotli (${files.length} files)`);
}

// ---- the server, with the bytes it sends counted and, when shaped, paced
// through one link that every response shares.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.svg': 'image/svg+xml',
                '.wav': 'audio/wav', '.woff2': 'font/woff2', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
                '.opus': 'audio/ogg', '.ogg': 'audio/ogg', '.mp3': 'audio/mpeg', '.m4a': 'audio/mp4' };
const link = { shaped: false, rate: 1.6e6 / 8, latency: 150, free: 0 };
let isolated = false;  // cross-origin isolation, for measuring memory only: it costs the page a little time
let sent = 0;
const sends = new Map();  // path -> how many times its body was sent
const zipped = new Map();
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
async function deliver(res, body) {
  if (link.shaped) await sleep(link.latency);
  for (let at = 0; at < body.length; at += 16384) {
    const chunk = body.subarray(at, at + 16384);
    if (link.shaped) {  // the next slot on the link, after whatever was queued before
      const now = Date.now(), start = Math.max(now, link.free);
      link.free = start + (chunk.length / link.rate) * 1000;
      await sleep(link.free - now);
    }
    sent += chunk.length;
    if (!res.write(chunk)) await new Promise((ok) => res.once('drain', ok));
  }
  res.end();
}
function respond(req, res) {
  const url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  let file = path.join(site, url.endsWith('/') ? url + 'index.html' : url);
  if (!file.startsWith(site) || !fs.existsSync(file) || !fs.statSync(file).isFile()) return res.writeHead(404), res.end();
  // As nginx is told to in scripts/web.sh.
  const immutable = /\.[0-9a-f]{12}\.[a-z0-9]+$/.test(url);
  const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                    'Cache-Control': immutable ? 'public, max-age=31536000, immutable' : 'no-cache',
                    'Vary': 'Accept-Encoding' };
  if (isolated) Object.assign(headers, { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' });
  const accepts = String(req.headers['accept-encoding'] || '');
  for (const [suffix, name] of [['.br', 'br'], ['.gz', 'gzip']])
    if (accepts.includes(name) && (brotli || name !== 'br') && fs.existsSync(file + suffix)) {
      file += suffix;
      headers['Content-Encoding'] = name;
      break;
    }
  let body = fs.readFileSync(file);
  if (gzipOnTheFly && !headers['Content-Encoding'] && accepts.includes('gzip') && !/\.(woff2|png)$/.test(file)) {
    body = zipped.get(file) || zipped.set(file, zlib.gzipSync(body, { level: 9 })).get(file);
    headers['Content-Encoding'] = 'gzip';
  }
  const stat = fs.statSync(file);
  headers.ETag = `"${Math.floor(stat.mtimeMs / 1000).toString(16)}-${stat.size.toString(16)}"`;
  sent += 200;  // about what the headers take
  if (req.headers['if-none-match'] === headers.ETag) return res.writeHead(304, headers), res.end();
  headers['Content-Length'] = body.length;
  res.writeHead(200, headers);
  sends.set(url, (sends.get(url) || 0) + 1);
  deliver(res, body);
}
let server, trusted = '';
if (tls) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'torii-bench-'));
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2', '-subj', '/CN=127.0.0.1',
                           '-addext', 'subjectAltName=IP:127.0.0.1', '-keyout', path.join(dir, 'key.pem'),
                           '-out', path.join(dir, 'cert.pem')], { stdio: 'ignore' });
  server = http2.createSecureServer({ key: fs.readFileSync(path.join(dir, 'key.pem')),
                                      cert: fs.readFileSync(path.join(dir, 'cert.pem')), allowHTTP1: true }, respond);
  const spki = new crypto.X509Certificate(fs.readFileSync(path.join(dir, 'cert.pem'))).publicKey
    .export({ type: 'spki', format: 'der' });
  trusted = crypto.createHash('sha256').update(spki).digest('base64');
  fs.rmSync(dir, { recursive: true });
} else {
  server = http.createServer(respond);
}
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const origin = `${tls ? 'https' : 'http'}://127.0.0.1:${server.address().port}/`;
// The certificate is the run's own, trusted by its key as a phone trusts
// web.sh's once told to: a service worker registers only where the
// certificate is trusted, and nothing from a site with a certificate error
// is kept in the HTTP cache.
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
                                        args: tls ? [`--ignore-certificate-errors-spki-list=${trusted}`] : [] });
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// A fresh profile (no cache, no service worker) with the CPU slowed RATE times.
async function fresh(rate) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  return { context, page, cdp };
}
async function titleOf(page) {
  await page.waitForFunction(() => window.toriiReady !== undefined, null, { timeout: 120000, polling: 50 });
  return page.evaluate(() => {
    const ready = window.toriiReady;
    const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
    const before = entries.filter((e) => e.responseEnd <= ready).reduce((n, e) => n + e.transferSize, 0);
    const fetched = performance.getEntriesByType('resource').filter((e) => e.responseEnd <= ready).length;
    return { ready, before, fetched };
  });
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const quantile = (xs, q) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(q * s.length))]; };
const ms = (x) => x.toFixed(0) + ' ms';

// ---- navigation to the title, and the bytes before it, after one visit
// that warms the browser itself up.
{
  const { context, page } = await fresh(1);
  await page.goto(origin);
  await titleOf(page);
  await context.close();
}
const results = {};
for (const shaped of [false, true]) {
  for (const rate of [1, 4]) {
    link.shaped = shaped;
    const runs = quick ? 1 : shaped ? 3 : 5, readies = [];
    let before = 0, fetched = 0;
    for (let k = 0; k < runs; k++) {
      const { context, page } = await fresh(rate);
      link.free = 0;
      await page.goto(origin);
      const t = await titleOf(page);
      readies.push(t.ready);
      before = t.before;
      fetched = t.fetched;
      await context.close();
    }
    const where = shaped ? '1.6 Mbit/s, 150 ms' : 'localhost';
    results[where + rate] = median(readies);
    console.log(`navigation → title drawn, ${where}, CPU ${rate}×: median ${ms(median(readies))}, ` +
                `worst ${ms(Math.max(...readies))} of ${runs}; ${kib(before)} in ${fetched} files before it`);
  }
}
link.shaped = false;

// ---- the whole first visit: until the service worker has its cache and
// nothing has come for two seconds.
{
  const { context, page } = await fresh(1);
  sent = 0;
  sends.clear();
  await page.goto(origin);
  await titleOf(page);
  const title = sent;
  await page.evaluate(() => navigator.serviceWorker.ready);
  let last = -1;
  while (last !== sent) { last = sent; await sleep(2000); }
  const twice = [...sends].filter(([, n]) => n > 1).map(([u, n]) => `${u} ${n}×`);
  console.log(`whole first visit (${tls ? 'https' : 'http'}, ${brotli ? 'brotli' : 'gzip'}): ${kib(sent)} ` +
              `(${(sent / 1e6).toFixed(2)} MB) sent in ${[...sends.values()].reduce((a, b) => a + b, 0)} files ` +
              `(${kib(title)} of it when the bench saw the title), the service worker's install included; ` +
              (twice.length ? `sent more than once: ${twice.join(', ')}` : 'no file sent twice'));
  // What the worker holds at the end: enough to play with no network.
  const held = await page.evaluate(async () => {
    const names = await caches.keys();
    const cache = await caches.open(names[0]);
    const urls = (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1));
    return { files: urls.length, pictures: urls.filter((u) => u.includes('/pictures/')).length,
             sounds: urls.filter((u) => u.includes('/sounds/')).length };
  });
  console.log(`  the service worker holds ${held.files} files: ${held.pictures} pictures, ${held.sounds} sounds`);
  await context.close();
}

// ---- taps to new walls, and memory after every wall: a saved game in which
// the four ways the walk cannot open by itself are open, continued, then the
// walk of every wall (tests/walls/walk_every_wall.play), a tap half a second
// after the last one's wall was drawn, as a player's would come.
const SAVED = ['doesHaveSaisyo', 'doesHaveConSta', 'doesHaveFlowerOn', 'doesHaveKasaKOn', 'doesHaveMKeyOn', 'doesHaveTKeyOn'];
const script = fs.readFileSync(path.join(ROOT, 'tests/walls/walk_every_wall.play'), 'utf8').split('\n');
const walk = script.slice(script.findIndex((l) => l.startsWith('wait 17')) + 1)
  .filter((l) => l.startsWith('tap ')).map((l) => l.slice(4).trim());

async function walkEveryWall(rate) {
  const { context, page } = await fresh(rate);
  await page.goto(origin);
  await page.evaluate((keys) => { keys.forEach((k) => localStorage.setItem('torii:' + k, 'true')); }, SAVED);
  await page.reload();
  await titleOf(page);
  await page.evaluate(() => {
    const str = (s) => { const b = new TextEncoder().encode(s + '\0'), p = Module._malloc(b.length);
                         Module.HEAPU8.set(b, p); return p; };
    window.placeOf = (r) => { const p = str(r); const out = Module.UTF8ToString(Module._torii_place(p)); Module._free(p); return out; };
    // From the finger's lift to the end of the first frame after it with
    // every picture drawn.
    window.turns = [];
    let lifted = null;
    window.addEventListener('pointerup', () => { lifted = performance.now(); }, true);
    const end = Module.torii.end;
    Module.torii.end = function () {
      end.apply(this, arguments);
      if (lifted !== null && Module.torii.complete) { window.turns.push(performance.now() - lifted); lifted = null; }
    };
  });
  async function tap(ref) {
    let place = '';
    for (let k = 0; k < 250 && !place; k++) {
      place = await page.evaluate((r) => window.placeOf(r), ref);
      if (!place) await sleep(20);
    }
    if (!place) throw new Error(`nothing visible answers to ${ref}`);
    const [x, y, w, h] = place.split(' ').map(Number);
    const at = await page.evaluate(([cx, cy]) => {
      const t = Module.torii, c = document.getElementById('game'), box = c.getBoundingClientRect();
      const dpr = c.width / box.width;
      return [box.left + (t.ox + cx * t.scale) / dpr, box.top + (t.oy + cy * t.scale) / dpr];
    }, [x + w / 2, y + h / 2]);
    const count = await page.evaluate(() => window.turns.length);
    await page.touchscreen.tap(at[0], at[1]);
    await page.waitForFunction((n) => window.turns.length > n, count, { timeout: 20000, polling: 10 });
    await sleep(500);
  }
  await sleep(1500);
  await tap('Item.ConIma');
  await sleep(4000);
  await page.evaluate(() => { window.turns = []; });
  for (const ref of walk) await tap(ref);
  const turns = await page.evaluate(() => window.turns);
  const first30 = turns.slice(0, 30);
  console.log(`tap → new wall drawn, CPU ${rate}×: p90 ${ms(quantile(first30, 0.9))} over the first 30 turns ` +
              `(median ${ms(median(first30))}); p90 ${ms(quantile(turns, 0.9))}, worst ${ms(Math.max(...turns))} ` +
              `over all ${turns.length} taps of the walk`);
  if (rate === 1) {
    const cache = await page.evaluate(() => Module.torii.cache());
    let measured = 'not measured (the page is not cross-origin isolated)';
    if (await page.evaluate(() => self.crossOriginIsolated && !!performance.measureUserAgentSpecificMemory)) {
      const m = await page.evaluate(() => performance.measureUserAgentSpecificMemory().then((r) => r.bytes));
      measured = `${(m / 1048576).toFixed(1)} MiB`;
    }
    // What the page's processes hold, as the system counts it (proportional set size).
    const cdp = await browser.newBrowserCDPSession();
    const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
    let pss = 0;
    for (const p of processInfo.filter((p) => p.type === 'renderer' || p.type === 'GPU')) {
      try {
        pss += Number(/Pss:\s+(\d+)/.exec(fs.readFileSync(`/proc/${p.id}/smaps_rollup`, 'utf8'))[1]) * 1024;
      } catch (e) { /* gone */ }
    }
    await cdp.detach();
    console.log(`memory after all 74 walls: measureUserAgentSpecificMemory ${measured}; renderer and GPU processes ` +
                `${(pss / 1048576).toFixed(0)} MiB (PSS); picture rasters ${(cache.bytes / 1e6).toFixed(1)} MB in ` +
                `${cache.rasters} (bound ${(cache.bound / 1e6).toFixed(0)} MB)`);
  }
  await context.close();
}
isolated = true;
if (walking) {
  await walkEveryWall(1);
  await walkEveryWall(4);
}

await browser.close();
server.close();
