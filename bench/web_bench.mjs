// Benchmarks of the web build in headless Chromium (numbers, not a test):
// what the code weighs gzipped, how soon after navigation the first frame
// comes, and how long a frame takes that draws a turn between walls.
//   scripts/web.sh build && node bench/web_bench.mjs build/web/site
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const { chromium } = require('playwright-core');
const site = path.resolve(process.argv[2] || 'build/web/site');

const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(site, f)), { level: 9 }).length;
const sum = (files) => files.reduce((n, f) => n + gz(f), 0);
const under = (dir) => fs.readdirSync(path.join(site, dir), { recursive: true })
  .map((f) => path.join(dir, f)).filter((f) => fs.statSync(path.join(site, f)).isFile());
const code = ['torii.wasm', 'torii.js', 'web.js', 'sw.js', 'index.html'];
console.log(`code (wasm, js, page) gzipped: ${(sum(code) / 1024).toFixed(0)} KiB (goal: at most 1024)`);
console.log(`font subset gzipped:           ${(sum(under('fonts')) / 1024).toFixed(0)} KiB`);
console.log(`pictures gzipped:              ${(sum(under('temple/pictures')) / 1024).toFixed(0)} KiB`);
console.log(`sounds gzipped:                ${(sum(under('temple/sounds')) / 1024).toFixed(0)} KiB`);
console.log(`scene pack gzipped:            ${(gz('temple/scene.pack') / 1024).toFixed(0)} KiB`);

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.svg': 'image/svg+xml',
                '.wav': 'audio/wav', '.woff2': 'font/woff2', '.png': 'image/png' };
const server = http.createServer((req, res) => {
  const url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  const file = path.join(site, url.endsWith('/') ? url + 'index.html' : url);
  if (!file.startsWith(site) || !fs.existsSync(file) || !fs.statSync(file).isFile()) return res.writeHead(404), res.end();
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const origin = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true });

// The first frame, in a fresh profile each time (no cache, no service worker).
const firsts = [];
for (let k = 0; k < 5; k++) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 });
  const page = await context.newPage();
  await page.goto(origin);
  await page.waitForFunction(() => window.toriiReady !== undefined);
  firsts.push(await page.evaluate(() => window.toriiReady));
  await context.close();
}
firsts.sort((a, b) => a - b);
console.log(`first frame after navigation:  median ${firsts[2].toFixed(0)} ms, worst ${firsts[4].toFixed(0)} ms of 5 (goal: 1000)`);

// Frames that draw while walking: the grounds turned round and round.
const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true });
const page = await context.newPage();
await page.goto(origin);
await page.waitForFunction(() => window.toriiReady !== undefined);
await page.evaluate(() => {
  const str = (s) => { const b = new TextEncoder().encode(s + '\0'), p = Module._malloc(b.length);
                       Module.HEAPU8.set(b, p); return p; };
  window.placeOf = (r) => { const p = str(r); const out = Module.UTF8ToString(Module._torii_place(p)); Module._free(p); return out; };
  // Every frame that draws is timed, whatever it draws.
  const inner = Module._torii_frame;
  window.drawTimes = [];
  Module._torii_frame = (dt, w, h, now) => {
    const before = Module.torii.drawn || 0, t0 = performance.now();
    inner(dt, w, h, now);
    if ((Module.torii.drawn || 0) !== before) window.drawTimes.push(performance.now() - t0);
  };
});
async function tap(ref) {
  let place = '';
  for (let k = 0; k < 250 && !place; k++) {  // up to five seconds for it to come on screen
    place = await page.evaluate((r) => window.placeOf(r), ref);
    if (!place) await page.waitForTimeout(20);
  }
  if (!place) throw new Error(`nothing visible answers to ${ref}`);
  const [x, y, w, h] = place.split(' ').map(Number);
  const at = await page.evaluate(([cx, cy]) => {
    const t = Module.torii, c = document.getElementById('game'), box = c.getBoundingClientRect();
    const dpr = c.width / box.width;
    return [box.left + (t.ox + cx * t.scale) / dpr, box.top + (t.oy + cy * t.scale) / dpr];
  }, [x + w / 2, y + h / 2]);
  await page.touchscreen.tap(at[0], at[1]);
  await page.waitForTimeout(60);
}
await page.waitForTimeout(1000);
await tap('Item.StaIma');
await page.waitForTimeout(4000);
await tap('Item.PushButtonOp');
await page.waitForTimeout(17000);
// Between the front and the right side of the grounds, by their arrows; once
// first so that both walls' pictures have arrived and are rastered.
await tap('FRight');
await tap('RLeft');
await page.waitForTimeout(500);
await page.evaluate(() => { window.drawTimes = []; });
for (let k = 0; k < 20; k++) {
  await tap('FRight');
  await tap('RLeft');
}
const times = (await page.evaluate(() => window.drawTimes)).sort((a, b) => a - b);
const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
console.log(`a frame that draws, walking:   median ${at(0.5).toFixed(2)} ms, 95% ${at(0.95).toFixed(2)} ms, ` +
            `worst ${at(1).toFixed(2)} ms of ${times.length} (goal: 4)`);
await browser.close();
server.close();
