// The web build in headless Chromium, as a phone: the title as the player
// first sees it (every picture drawn, only what it needs fetched), a swipe
// that taps nothing, a new game, the opening, a few walls and a pick-up by
// touch; the canvas and the saved keys read back; a reload, continue, and the
// game as it was; offline, a reload again from the service worker's cache;
// the phone held sideways; a damaged save, which the player is told of.
//   node tests/web/play.mjs build/web/site
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

const site = path.resolve(process.argv[2] || 'build/web/site');
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.svg': 'image/svg+xml',
                '.wav': 'audio/wav', '.woff2': 'font/woff2', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

// The site on a port of its own; nothing else answers.
const server = http.createServer((req, res) => {
  const url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  const file = path.join(site, url.endsWith('/') ? url + 'index.html' : url);
  if (!file.startsWith(site) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404);
    return res.end();
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                       'Content-Length': fs.statSync(file).size });
  fs.createReadStream(file).pipe(res);
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const origin = `http://127.0.0.1:${server.address().port}/`;

const problems = [];
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) problems.push(what);
}

const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true });
const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                           isMobile: true, hasTouch: true });
const page = await context.newPage();
const errors = [];
page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') errors.push(m.text()); });
page.on('pageerror', (e) => errors.push(String(e)));

const wait = (s) => page.waitForTimeout(s * 1000);
// With TORII_WEB_SHOTS=DIR the page is photographed at each step, to look at.
const shots = process.env.TORII_WEB_SHOTS;
async function shot(name) {
  if (shots) await page.screenshot({ path: path.join(shots, name + '.png') });
}

async function open() {
  await page.waitForFunction(() => window.toriiReady !== undefined, null, { timeout: 20000 });
  return page.evaluate(() => window.toriiReady);
}

// Where on the page (CSS pixels) the centre of what REF names lies.
async function pointAt(ref) {
  let place = '';
  for (let k = 0; k < 250 && !place; k++) {  // up to five seconds for it to come on screen
    place = await page.evaluate((r) => Module.UTF8ToString(Module.ccallPlace(r)), ref);
    if (!place) await wait(0.02);
  }
  if (!place) throw new Error(`tap ${ref}: nothing visible answers to it`);
  const [x, y, w, h] = place.split(' ').map(Number);
  const at = await page.evaluate(([cx, cy]) => {
    const t = Module.torii, box = document.getElementById('game').getBoundingClientRect();
    const dpr = document.getElementById('game').width / box.width;
    return [box.left + (t.ox + cx * t.scale) / dpr, box.top + (t.oy + cy * t.scale) / dpr];
  }, [x + w / 2, y + h / 2]);
  return at;
}
// Taps the centre of what REF names, by touch, as a finger would.
async function tap(ref) {
  const at = await pointAt(ref);
  await page.touchscreen.tap(at[0], at[1]);
  await wait(0.05);  // a frame or more
}
// A finger put down on what REF names, moved by DX, DY CSS pixels in a few
// steps, and lifted.
async function drag(ref, dx, dy) {
  const [x, y] = await pointAt(ref), cdp = await context.newCDPSession(page);
  const touch = (type, k) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x: x + (dx * k) / 4, y: y + (dy * k) / 4 }] });
  await touch('touchStart', 0);
  for (let k = 1; k <= 4; k++) await touch('touchMove', k);
  await touch('touchEnd', 4);
  await cdp.detach();
  await wait(0.05);
}

const visible = (ref) => page.evaluate((r) => Module.ccallVisible(r), ref);
const saved = () => page.evaluate(() => {
  const out = {};
  for (let i = 0; i < localStorage.length; i++) {
    const k = localStorage.key(i);
    if (k.startsWith('torii:')) out[k] = localStorage.getItem(k);
  }
  return out;
});
// The canvas as drawn: its size and a digest of every pixel.
const canvasDigest = () => page.evaluate(async () => {
  const c = document.getElementById('game');
  const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', data));
  let lit = 0;
  for (let i = 0; i < data.length; i += 4 * 97) lit += data[i] + data[i + 1] + data[i + 2] > 60 ? 1 : 0;
  return { size: c.width + 'x' + c.height, hash: Array.from(hash.slice(0, 8)).join('.'), lit: lit / (data.length / (4 * 97)) };
});

// Test hooks over the host's exports, set up after each load.
async function hooks() {
  await page.evaluate(() => {
    const str = (s) => { const b = new TextEncoder().encode(s + '\0'), p = Module._malloc(b.length);
                         Module.HEAPU8.set(b, p); return p; };
    Module.ccallPlace = (r) => { const p = str(r); const out = Module._torii_place(p); Module._free(p); return out; };
    Module.ccallVisible = (r) => { const p = str(r); const out = Module._torii_is_visible(p); Module._free(p); return out === 1; };
  });
}

try {
  const began = Date.now();
  await page.goto(origin);
  const ready = await open();
  await hooks();
  console.log(`the title drawn ${ready.toFixed(0)} ms after navigation`);
  check((await page.evaluate(() => document.getElementById('game').width)) === 390 * 3, 'the canvas is at the device pixel ratio');

  // The moment the loading screen goes, the title is there whole.
  const first = await page.evaluate(() => ({
    complete: Module.torii.complete,
    loading: document.getElementById('loading').hidden,
    fonts: document.fonts.check('400 20px torii-jp') && document.fonts.check('700 20px torii-jp'),
    pictures: performance.getEntriesByType('resource').filter((e) => /\.svg$/.test(e.name) && /pictures/.test(e.name)).length,
  }));
  const title = await canvasDigest();
  check(first.complete && first.loading && title.lit > 0.2,
        `the title is drawn whole as the loading screen goes (${(title.lit * 100).toFixed(0)}% of the canvas lit)`);
  check(first.fonts, 'both weights of the font are in before the title shows');
  check(first.pictures > 0 && first.pictures < 60, `the title fetched only the pictures its frame asks for (${first.pictures} of 357)`);
  check(await visible('Item.Title'), 'the title is up');
  await shot('1_title');

  // A swipe that starts on the new-game control starts nothing; a finger
  // that wavers less than its slop still taps.
  await wait(1.5);  // the controls come up a second after the title
  await drag('Item.StaIma', 0, -60);
  await wait(4);  // as long as the opening takes to come up after a tap
  check(!(await visible('SOpning')) && (await visible('Item.Title')), 'a swipe over the new-game control taps nothing');

  // A new game and its opening.
  await drag('Item.StaIma', 3, 2);
  await wait(4);
  check(await visible('SOpning'), 'a press that wavers within a finger\'s slop is a tap');
  await tap('Item.PushButtonOp');
  await wait(17);
  check(!(await visible('Item.Title')), 'the opening ends in the grounds');
  check(await page.evaluate(() => Module.torii.audio.state()) !== 'none', 'the first touch started the sound');

  // A few walls, a lock and the bow.
  for (const ref of ['move.PushButtonLeft', 'move.PushButtonTanZi', 'move.PushButtonFlowerQ',
                     'FlowerQLamp1', 'FlowerQLamp3', 'FlowerQLamp3', 'FlowerQLamp3', 'FlowerQLamp4', 'FlowerQLamp4'])
    await tap(ref);
  await wait(2);
  await tap('YumiGet');
  await wait(1);
  const keys = await saved();
  check(keys['torii:doesHaveYumi'] === 'true', 'the bow is saved in localStorage');
  check(await visible('Item.YumiI'), 'the bow is in the bar');
  const cache = await page.evaluate(() => Object.assign(Module.torii.cache(), { w: document.getElementById('game').width,
                                                                             h: document.getElementById('game').height }));
  check(cache.bytes > 0 && cache.bytes <= cache.bound && cache.wide <= cache.w && cache.tall <= cache.h,
        `the rasters stay within their bound and the canvas (${(cache.bytes / 1e6).toFixed(1)} MB in ${cache.rasters})`);
  // Back out to the grounds and look at them as they are.
  const before = await canvasDigest();
  await shot('2_bow_taken');

  // The help: a rewarded ad plays to its end on the page's one thread, and
  // the hint opens.
  await tap('YumiClose');
  await tap('MenuButton');
  await shot('2a_menu');
  await tap('MenuHint');
  await shot('2a_offer');
  await tap('HintAWatch');
  await wait(6);
  check(await visible('Item.Hint'), 'a rewarded ad played to its end unlocks the hint');
  await shot('2b_hint_after_the_ad');

  // Closed and opened again: continue.
  await page.reload();
  await open();
  await hooks();
  await wait(1);
  check(await visible('Item.Title'), 'after a reload the title is up again');
  await tap('ConIma');
  await wait(4);
  check(!(await visible('Item.Title')) && (await visible('Item.YumiI')), 'continue: the bow is in the bar again');
  const after = await saved();
  check(JSON.stringify(after) === JSON.stringify(keys), 'the saved keys are the same after the reload');
  const back = await canvasDigest();
  await shot('3_continued');
  check(back.size === before.size && back.lit > 0.2, `the grounds are drawn after continuing (${back.size})`);

  // Offline: the service worker serves every file from its cache.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(async () => (await caches.keys()).length > 0 &&
                                         (await (await caches.open((await caches.keys())[0])).keys()).length > 300,
                             null, { timeout: 30000 });
  await context.setOffline(true);
  await page.reload();
  await open();
  await hooks();
  await wait(1);
  check(await visible('Item.Title'), 'offline, a reload still opens the game');
  await context.setOffline(false);

  // Sideways, the page asks for the phone to be turned, over the game.
  await page.setViewportSize({ width: 844, height: 390 });
  await wait(0.3);
  const turn = await page.evaluate(() => {
    const box = document.getElementById('turn').getBoundingClientRect();
    return { w: box.width, h: box.height, shown: getComputedStyle(document.getElementById('turn')).display !== 'none' };
  });
  check(turn.shown && turn.w === 844 && turn.h === 390, 'held sideways, the page asks to turn the phone upright');
  await shot('5_sideways');
  await page.setViewportSize({ width: 390, height: 844 });
  await wait(0.3);
  check(await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display === 'none'),
        'upright again, the request goes');

  // A damaged save is set aside, and the player is told before anything is
  // tapped; a tap on the notice puts it away and leaves the title.
  await page.evaluate(() => localStorage.setItem('torii:notAKey', 'maybe'));
  errors.length = 0;
  await page.reload();
  await open();
  await hooks();
  const notice = await page.evaluate(() => ({
    shown: Module._torii_notice_shown() === 1,
    aside: Object.keys(localStorage).filter((k) => k.startsWith('torii-bad-')).length,
    kept: Object.keys(localStorage).filter((k) => k.startsWith('torii:')).length,
  }));
  check(notice.shown && notice.aside === 1 && notice.kept === 0, 'a damaged save is set aside and the player is told on screen');
  check(errors.some((e) => /damaged/.test(e)), 'the console names what was damaged');
  errors.length = 0;
  await shot('6_damaged_save');
  await drag('Item.Title', 0, 0);
  check(await page.evaluate(() => Module._torii_notice_shown() === 0) && (await visible('Item.Title')),
        'a tap puts the notice away and the title is there');

  // The test's own readbacks of the canvas make Chromium suggest willReadFrequently.
  const shown = errors.filter((e) => !/willReadFrequently/.test(e));
  check(shown.length === 0, 'no errors or warnings in the console' + (shown.length ? ': ' + shown.slice(0, 5).join(' | ') : ''));
  console.log(`${problems.length ? 'FAILED' : 'passed'} in ${((Date.now() - began) / 1000).toFixed(0)} s`);
} catch (e) {
  problems.push(String(e));
  console.log('FAIL ' + e.message);
} finally {
  await browser.close();
  server.close();
}
process.exit(problems.length ? 1 : 0);
