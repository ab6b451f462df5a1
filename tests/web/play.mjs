// The web build in one browser engine, as a phone: the title as the player
// first sees it (every picture drawn, only what it needs fetched), a new
// game, the opening, a few walls and a pick-up by touch; the canvas, the
// sound, the rasters' bound and the saved keys read back; a rewarded ad; a
// photo kept in the browser's storage and shown in the album; a reload,
// continue, and the game as it was, the photo too; then with the server gone, a
// reload from the service worker's cache; a damaged save, which the player
// is told of. Where the engine's driver can (Chromium), also a swipe that
// taps nothing and the phone held sideways. The site is served by
// scripts/web.sh host (nginx), as it is built.
//   node tests/web/play.mjs chromium|firefox|webkit
// With TORII_WEB_SHOTS=DIR the page is photographed at each step.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { engines, freePort, PHONE } from './browsers.mjs';

const engine = process.argv[2] || 'chromium';
if (!engines[engine]) {
  console.log(`usage: node tests/web/play.mjs ${Object.keys(engines).join('|')}`);
  process.exit(2);
}
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// The site on a port of its own, by the server web.sh serves it with.
const port = await freePort();
const server = spawn('bash', [path.join(root, 'scripts/web.sh'), 'host', '--local', String(port)],
                     { cwd: root, stdio: ['ignore', 'inherit', 'inherit'], detached: true });
const origin = `http://127.0.0.1:${port}/`;
function stopServer() {
  try { process.kill(-server.pid, 'SIGTERM'); } catch (e) { /* gone already */ }
}
for (let k = 0; ; k++) {
  try { await fetch(origin, { method: 'HEAD' }); break; } catch (e) {
    if (k > 200 || server.exitCode !== null) { console.log('FAIL the server did not start'); process.exit(1); }
  }
  await new Promise((ok) => setTimeout(ok, 50));
}

const problems = [];
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) problems.push(what);
}

// The headers a CDN and a browser rely on: the compressed copy the browser
// accepts, hashed names cached for good, the page revalidated, the
// connection kept open.
const files = JSON.parse(fs.readFileSync(path.join(root, 'build/web/files.json'), 'utf8'));
const agent = new http.Agent({ keepAlive: true });
const head = (name, encodings) => new Promise((ok, no) => {
  http.get(origin + name, { agent, headers: { 'Accept-Encoding': encodings } }, (res) => {
    res.resume();
    res.on('end', () => ok({ ...res.headers, status: res.statusCode, reused: res.req.reusedSocket }));
  }).on('error', no);
});
for (const [name, encodings, encoding, cache] of [
  [files['torii.wasm'], 'gzip, deflate, br', 'br', 'immutable'],
  [files['torii.wasm'], 'gzip', 'gzip', 'immutable'],
  [files['temple/scene.pack'], 'identity', undefined, 'immutable'],
  ['', 'gzip, br', 'br', 'no-cache'],
  ['sw.js', 'gzip', 'gzip', 'no-cache'],
]) {
  const h = await head(name, encodings);
  check(h.status === 200 && h['content-encoding'] === encoding && h['cache-control'].includes(cache) &&
        /Accept-Encoding/i.test(h.vary || (encoding ? '' : 'Accept-Encoding')),
        `/${name} asked with ${encodings}: ${h['content-encoding'] || 'as it is'}, ${h['cache-control']}`);
}
check((await head('', 'br')).reused, 'the server keeps the connection open');
agent.destroy();

const browser = await engines[engine]();
console.log(`${browser.name} ${browser.version}`);
// Chromium plays as a browser that says it plays Opus and then cannot
// decode it (as Safari before 17 does): the page must turn to the MP3 files.
const opus = !browser.beforeEachLoad;
if (!opus) {
  await browser.beforeEachLoad(() => {
    const decode = BaseAudioContext.prototype.decodeAudioData;
    BaseAudioContext.prototype.decodeAudioData = function (data, ok, no) {
      if (new TextDecoder().decode(new Uint8Array(data, 0, 4)) !== 'OggS') return decode.call(this, data, ok, no);
      const e = new DOMException('Unable to decode audio data', 'EncodingError');
      if (no) setTimeout(() => no(e));
      return Promise.reject(e);
    };
  });
}
const shots = process.env.TORII_WEB_SHOTS;
async function shot(name) {
  if (shots) await browser.screenshot(path.join(shots, `${browser.name}_${name}.png`));
}

// Polls the page until FN(ARG) holds: game time, pictures and sounds all
// arrive at their own pace on a slow machine.
async function until(what, fn, arg, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    let value;
    try { value = await browser.evaluate(fn, arg); } catch (e) { value = false; }  // the page is still loading
    if (value) return value;
    if (Date.now() > end) throw new Error(`${what}: not within ${seconds} s`);
    await new Promise((ok) => setTimeout(ok, 50));
  }
}

// The page's own calls, set up after each load.
const HOOKS = () => {
  const str = (s) => { const b = new TextEncoder().encode(s + '\0'), p = Module._malloc(b.length);
                       Module.HEAPU8.set(b, p); return p; };
  window.__place = (r) => { const p = str(r); const out = Module.UTF8ToString(Module._torii_place(p)); Module._free(p); return out; };
  window.__visible = (r) => { const p = str(r); const out = Module._torii_is_visible(p); Module._free(p); return out === 1; };
  window.__screenPlace = (r) => { const p = str(r); const out = Module.UTF8ToString(Module._torii_screen_place(p)); Module._free(p); return out; };
  window.__screen = () => Module.UTF8ToString(Module._torii_screen());
  return true;
};
async function open(what) {
  await until(what, () => window.toriiReady !== undefined && window.Module && Module._torii_place !== undefined);
  await browser.evaluate(HOOKS);
}
const visible = (ref) => browser.evaluate((r) => window.__visible(r), ref);
const untilVisible = (ref, shown = true, seconds = 30) =>
  until(`${ref} ${shown ? 'shown' : 'gone'}`, ([r, s]) => window.__visible(r) === s, [ref, shown], seconds);

// The page point (CSS pixels) at the centre of what REF names, once it is on
// screen (with SCREEN, a control or picture of the screen over the game).
async function pointAt(ref, screen = false) {
  const place = await until(`tap ${ref}: something visible answering to it`,
                            ([r, s]) => (s ? window.__screenPlace(r) : window.__place(r)), [ref, screen]);
  const [x, y, w, h] = place.split(' ').map(Number);
  const at = await browser.evaluate(([cx, cy]) => {
    const t = Module.torii, box = document.getElementById('game').getBoundingClientRect();
    const dpr = document.getElementById('game').width / box.width;
    return [box.left + (t.ox + cx * t.scale) / dpr, box.top + (t.oy + cy * t.scale) / dpr];
  }, [x + w / 2, y + h / 2]);
  return at;
}
// Two frames of the page's own, so the next tap finds this one taken.
const twoFrames = () =>
  browser.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(() => ok(true)))));

// Taps the centre of what REF names, once it is on screen, as a finger would.
async function tap(ref) {
  const at = await pointAt(ref);
  await browser.tap(at[0], at[1]);
  await twoFrames();
}
// Taps a control or picture of the screen over the game (the album's).
async function tapScreen(ref) {
  const at = await pointAt(ref, true);
  await browser.tap(at[0], at[1]);
  await twoFrames();
}
const screenIs = (kind) => until(`the ${kind} screen`, (k) => window.__screen() === k, kind);
// The photos the browser's storage holds, once it holds N and none is on its way there.
const keptPhotos = (n) => until(`${n} photos kept in the browser's storage`, async (k) => {
  const kept = Module.torii.photos.busy() === 0 && (await Module.torii.photos.kept());
  return kept && kept.length === k && kept;
}, n);
// A finger put down on what REF names, moved by DX, DY and lifted.
async function drag(ref, dx, dy) {
  const at = await pointAt(ref);
  await browser.drag(at[0], at[1], dx, dy);
  await twoFrames();
}
const seconds = (s) => new Promise((ok) => setTimeout(ok, s * 1000));

const saved = () => browser.evaluate(() => {
  const out = {};
  for (let i = 0; i < localStorage.length; i++) {
    const k = localStorage.key(i);
    if (k.startsWith('torii:')) out[k] = localStorage.getItem(k);
  }
  return out;
});
// The canvas's size and how much of it is lit (sampled), once at least MIN
// is and the white cover of a change of screen has gone.
const LIT = (min) => {
  const c = document.getElementById('game');
  const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let lit = 0, white = 0, n = 0;
  for (let i = 0; i < data.length; i += 4 * 97, n++) {
    lit += data[i] + data[i + 1] + data[i + 2] > 60 ? 1 : 0;
    white += Math.min(data[i], data[i + 1], data[i + 2]) > 235 ? 1 : 0;
  }
  return lit / n >= min && white / n < 0.5 && { size: c.width + 'x' + c.height, lit: lit / n };
};
const lit = (what) => until(what, LIT, 0.2);

// What the service worker holds, once it has all that offline play in the
// language shown needs: every picture of that language (a picture a.svg, or
// its twin a.CODE.svg where the language has one) and the sounds of the
// format this browser plays; and how many pictures only another language
// draws.
const KEPT = async () => {
  const names = await caches.keys();
  if (names.length !== 1) return false;
  const cached = new Set((await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname));
  const language = Module.torii.shownLanguage, format = Module.torii.audio.format(), files = window.TORII_FILES;
  const twin = (n) => /\.([a-z]{2})\.svg$/.exec(n);
  const needed = ([n]) => /\.(opus|mp3)$/.test(n) ? n.endsWith('.' + format)
    : twin(n) ? twin(n)[1] === language : !files[n.replace(/\.svg$/, '.' + language + '.svg')];
  const at = ([, hashed]) => new URL(hashed, location.href).pathname;
  if (!Object.entries(files).filter(needed).map(at).every((u) => cached.has(u))) return false;
  const others = Object.entries(files).filter((f) => /\/pictures\/.*\.svg$/.test(f[0]) && !needed(f)).map(at)
                      .filter((u) => cached.has(u));
  return { language, others: others.length, held: cached.size };
};
const kept = (what) => until(what, KEPT, undefined, 60);

const began = Date.now();
try {
  await browser.goto(origin);
  await open('the first frame');
  const ready = await browser.evaluate(() => window.toriiReady);
  console.log(`first frame ${ready.toFixed(0)} ms after navigation`);
  const fit = await browser.evaluate(() => {
    const c = document.getElementById('game'), box = c.getBoundingClientRect();
    return [c.width, Math.round(box.width * devicePixelRatio), devicePixelRatio];
  });
  check(fit[0] === fit[1] && fit[2] === PHONE.scale,
        `the canvas is at the device pixel ratio (${fit[0]} px wide at ${fit[2]}×)`);
  // The moment the loading screen goes, the title is there whole.
  const first = await browser.evaluate(() => ({
    complete: Module.torii.complete,
    loading: document.getElementById('loading').hidden,
    fonts: document.fonts.check('400 20px torii-jp') && document.fonts.check('700 20px torii-jp'),
    pictures: performance.getEntriesByType('resource').filter((e) => /\.svg$/.test(e.name) && /pictures/.test(e.name)).length,
  }));
  check(await visible('Item.Title'), 'the title is up');
  const title = await lit('the title drawn');
  check(first.complete && first.loading, `the title is drawn whole as the loading screen goes (${(title.lit * 100).toFixed(0)}% of the canvas lit)`);
  check(first.fonts, 'both weights of the font are in before the title shows');
  check(first.pictures > 0 && first.pictures < 60, `the title fetched only the pictures its frame asks for (${first.pictures} of 357)`);
  // The loading bar counted each file against its whole size from the moment
  // it was asked for, in the bytes it reads as, and each to its end.
  const bar = await browser.evaluate(() => Module.torii.loaded());
  const wrong = bar.filter((m) => !(m.asked > 0 && m.got === m.asked && m.total === m.asked));
  check(bar.some((m) => /^torii\.[0-9a-f]+\.wasm$/.test(m.name)) && bar.some((m) => /^torii\.[0-9a-f]+\.js$/.test(m.name)) &&
        bar.some((m) => /scene\.[0-9a-f]+\.pack$/.test(m.name)) && bar.some((m) => /\.svg$/.test(m.name)) && !wrong.length,
        `the loading bar followed every byte of the glue, the wasm, the pack, the fonts and the pictures ` +
        `(${bar.length} files, ${(bar.reduce((n, m) => n + m.got, 0) / 1024).toFixed(0)} KiB)` +
        (wrong.length ? ': ' + wrong.slice(0, 3).map((m) => `${m.name} read ${m.got} of ${m.asked}`).join(', ') : ''));
  await shot('1_title');

  // A first visit that goes no further than the title leaves the game
  // playable offline, without the other language's pictures.
  const title1 = await kept('the offline cache filled at the title');
  check(title1.others === 0, `the worker holds every picture in ${title1.language} and none of the other language's ` +
        `(${title1.held} files, ${title1.others} of the other language)`);

  // A swipe that starts on the new-game control starts nothing; a finger
  // that wavers less than its slop still taps (where the driver has touch
  // moves to give).
  if (browser.drag) {
    await drag('Item.StaIma', 0, -60);
    await seconds(2);  // longer than the opening takes to begin after a tap
    check(!(await visible('SOpning')) && (await visible('Item.Title')), 'a swipe over the new-game control taps nothing');
    await drag('Item.StaIma', 3, 2);
    await untilVisible('SOpning');
    check(true, 'a press that wavers within a finger\'s slop is a tap');
  } else {
    // A new game and its opening; the first touch starts the sound.
    await tap('Item.StaIma');
  }
  await tap('Item.PushButtonOp');
  await untilVisible('Item.Title', false);
  const sound = await until('a sound decoded', () => Module.torii.audio.decoded() > 0 &&
                            [Module.torii.audio.state(), Module.torii.audio.format()], undefined, 20);
  check(sound[0] !== 'none', `the first touch started the sound (${sound.join(', ')})`);
  check(sound[1] === (opus ? 'opus' : 'mp3'), `the sounds are ${opus ? 'Opus' : 'MP3 once Opus does not decode'}`);

  // A few walls, a lock and the bow.
  for (const ref of ['move.PushButtonLeft', 'move.PushButtonTanZi', 'move.PushButtonFlowerQ',
                     'FlowerQLamp1', 'FlowerQLamp3', 'FlowerQLamp3', 'FlowerQLamp3', 'FlowerQLamp4', 'FlowerQLamp4'])
    await tap(ref);
  await tap('YumiGet');
  await untilVisible('Item.YumiI');
  const keys = await saved();
  check(keys['torii:doesHaveYumi'] === 'true', 'the bow is saved in localStorage');
  const cache = await browser.evaluate(() => Object.assign(Module.torii.cache(), { w: document.getElementById('game').width,
                                                                                h: document.getElementById('game').height }));
  check(cache.bytes > 0 && cache.bytes <= cache.bound && cache.wide <= cache.w && cache.tall <= cache.h,
        `the rasters stay within their bound and the canvas (${(cache.bytes / 1e6).toFixed(1)} MB in ${cache.rasters})`);
  const before = await browser.evaluate(LIT, 0);
  await shot('2_bow_taken');

  // The help: a rewarded ad plays to its end on the page's one thread, and
  // the hint opens.
  await tap('YumiClose');
  await tap('MenuButton');
  await tap('MenuHint');
  await tap('HintAWatch');
  await untilVisible('Item.Hint');
  check(true, 'a rewarded ad played to its end unlocks the hint');
  await shot('2b_hint_after_the_ad');

  // Closed and opened again: continue.
  await browser.reload();
  await open('the first frame after a reload');
  await untilVisible('Item.Title');
  await tap('ConIma');
  await untilVisible('Item.YumiI');
  await untilVisible('Item.Title', false);
  check(true, 'continue: the bow is in the bar again');
  const after = await saved();
  check(JSON.stringify(after) === JSON.stringify(keys), 'the saved keys are the same after the reload');
  const back = await lit('the grounds drawn after continuing');
  check(back.size === before.size, `the grounds are drawn after continuing (${back.size})`);
  await shot('3_continued');

  // A photo: the camera keeps the canvas as the player sees it, compressed
  // in the browser's storage, and the album shows it.
  await until('the camera offered', () => Module._torii_camera_offered() === 1);
  await tap('CameraButton');
  await until('the photo taken', () => Module._torii_photos() === 1);
  const photo = (await keptPhotos(1))[0];
  check(photo && /^image\/(webp|jpeg)$/.test(photo.type) && photo.bytes > 10e3 && photo.bytes < 300e3,
        `the camera keeps a photo in IndexedDB (${photo && photo.type}, ${photo && (photo.bytes / 1024).toFixed(0)} KB)`);
  check(await visible('Item.YumiI'), 'the game goes on under the camera: nothing of it was tapped');
  await tap('MenuButton');
  await tap('MenuAlbum');
  await screenIs('album');
  await shot('3b_album');
  await tapScreen('photo1');
  await screenIs('photo');
  const whole = await lit('the photo drawn full-screen');
  check(true, `the album shows the photo whole (${(whole.lit * 100).toFixed(0)}% of the canvas lit)`);
  await shot('3c_photo');
  await tapScreen('photo1');  // a tap puts it away
  await screenIs('album');
  await tapScreen('close');
  await screenIs('none');
  await tap('MenuClose');

  // The other language chosen in the menu: its pictures are kept too.
  await tap('MenuButton');
  await tap('MenuLanguage');
  await until('the other language shown', (l) => Module.torii.shownLanguage !== l, title1.language);
  const other = await kept('the offline cache filled in the other language');
  check(other.language !== title1.language, `chosen in the menu, ${other.language} has its pictures kept for offline play`);

  // Offline: once the service worker holds every picture and the sounds of
  // this browser's format, the page opens again with no server at all.
  stopServer();
  await browser.reload();
  await open('the first frame offline');
  await untilVisible('Item.Title');
  check(true, `with the server gone, a reload opens the game from the cache (${other.held} files)`);
  await lit('the title drawn offline');
  await tap('ConIma');
  await untilVisible('Item.YumiI');
  check(true, 'offline, continue plays');
  check(await browser.evaluate(() => Module._torii_photos()) === 1, 'after the reload the album has the photo again');

  // Sideways, the page asks for the phone to be turned, over the game.
  if (browser.viewport) {
    await browser.viewport(PHONE.height, PHONE.width);
    const turn = await until('the request to turn the phone', () => {
      const box = document.getElementById('turn').getBoundingClientRect();
      return getComputedStyle(document.getElementById('turn')).display !== 'none' && [box.width, box.height];
    });
    check(turn[0] === PHONE.height && turn[1] === PHONE.width, 'held sideways, the page asks to turn the phone upright');
    await shot('5_sideways');
    await browser.viewport(PHONE.width, PHONE.height);
    await until('the request to turn gone', () => getComputedStyle(document.getElementById('turn')).display === 'none');
    check(true, 'upright again, the request goes');
  }

  // A new game's yes takes the photos with the saved game.
  await browser.reload();
  await open('the first frame before a new game');
  await untilVisible('Item.Title');
  check(await browser.evaluate(() => Module._torii_photos()) === 1, 'the title has the photo in the album');
  await tap('Item.StaIma');
  await tap('SaisyoYes');
  await until('the album emptied', () => Module._torii_photos() === 0);
  await keptPhotos(0);
  check(!(await saved())['torii:doesHaveYumi'], 'a new game\'s yes deletes the photos with the saved game');

  // A photo in storage that does not decode is skipped, and the player told.
  const photoStore = (work) => browser.evaluate((w) => new Promise((ok, no) => {
    const r = indexedDB.open('torii', 1);
    r.onerror = () => no(r.error);
    r.onsuccess = () => {
      const t = r.result.transaction('photos', 'readwrite'), store = t.objectStore('photos');
      if (w === 'spoil') store.put({ name: 'photo-0007.png', type: 'image/webp', bytes: new Uint8Array([82, 73, 70, 70]).buffer });
      else store.delete('photo-0007.png');
      t.oncomplete = () => { r.result.close(); ok(true); };
      t.onerror = () => no(t.error);
    };
  }), work);
  await photoStore('spoil');
  await browser.reload();
  await open('the first frame with a damaged photo');
  const spoilt = await browser.evaluate(() => ({ notice: Module._torii_notice_shown() === 1, photos: Module._torii_photos() }));
  check(spoilt.notice && spoilt.photos === 0, 'a photo that does not decode is skipped and the player is told');
  await tap('Item.Title');
  await until('the photo\'s notice put away', () => Module._torii_notice_shown() === 0);
  await photoStore('remove');

  // A damaged save is set aside, and the player is told before anything is
  // tapped; a tap on the notice puts it away and leaves the title.
  await browser.evaluate(() => { localStorage.setItem('torii:notAKey', 'maybe'); return true; });
  await browser.reload();
  await open('the first frame with a damaged save');
  const notice = await browser.evaluate(() => ({
    shown: Module._torii_notice_shown() === 1,
    aside: Object.keys(localStorage).filter((k) => k.startsWith('torii-bad-')).length,
    kept: Object.keys(localStorage).filter((k) => k.startsWith('torii:')).length,
  }));
  check(notice.shown && notice.aside === 1 && notice.kept === 0, 'a damaged save is set aside and the player is told on screen');
  await shot('6_damaged_save');
  await tap('Item.Title');
  await until('the notice put away', () => Module._torii_notice_shown() === 0);
  check(await visible('Item.Title'), 'a tap puts the notice away and the title is there');

  // The test's own readbacks of the canvas make Chromium suggest willReadFrequently.
  const shown = browser.errors.filter((e) => !/willReadFrequently/.test(e) && (opus || !/opus sounds do not decode/.test(e)) &&
                                             !/damaged/.test(e) && !/photo-0007\.png/.test(e));
  check(shown.length === 0, 'no errors or warnings in the console' + (shown.length ? ': ' + shown.slice(0, 5).join(' | ') : ''));
} catch (e) {
  problems.push(String(e));
  console.log('FAIL ' + e.message);
  await shot('failed').catch(() => {});
} finally {
  await browser.close().catch(() => {});
  stopServer();
}
console.log(`${browser.name}: ${problems.length ? 'FAILED' : 'passed'} in ${((Date.now() - began) / 1000).toFixed(0)} s`);
process.exit(problems.length ? 1 : 0);
