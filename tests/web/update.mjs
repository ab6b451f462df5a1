// An update of the site while a player has the game open, in Chromium: the
// host swaps build A for build B (B's page script is another file, under
// another name, and A's files are gone from the host). The open page reloads
// and still gets A whole from its cache; once it is closed, the next page is
// B whole, and A's cache is gone.
//   node tests/web/update.mjs
import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { freePort, PHONE } from './browsers.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const built = path.join(root, 'build/web/site');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'torii-update-'));
const problems = [];
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) problems.push(what);
}

// Build B: the page script changed, so it has a new name, the page names
// it, and the worker has a new version; A's script is not on the host.
const a = path.join(work, 'a'), b = path.join(work, 'b'), current = path.join(work, 'current');
fs.cpSync(built, a, { recursive: true });
fs.cpSync(built, b, { recursive: true });
const page = fs.readFileSync(path.join(b, 'index.html'), 'utf8');
const oldScript = page.match(/src="(web\.[0-9a-f]{12}\.js)"/)[1];
const script = fs.readFileSync(path.join(b, oldScript), 'utf8') + '\n// build B\n';
const newScript = `web.${crypto.createHash('sha256').update(script).digest('hex').slice(0, 12)}.js`;
fs.writeFileSync(path.join(b, newScript), script);
for (const f of fs.readdirSync(b).filter((f) => f.startsWith(oldScript))) fs.rmSync(path.join(b, f));
for (const f of fs.readdirSync(b).filter((f) => /^(index\.html|sw\.js)\.(br|gz)$/.test(f))) fs.rmSync(path.join(b, f));
fs.writeFileSync(path.join(b, 'index.html'), page.replaceAll(oldScript, newScript));
const sw = fs.readFileSync(path.join(b, 'sw.js'), 'utf8');
fs.writeFileSync(path.join(b, 'sw.js'), sw.replaceAll(oldScript, newScript).replace(/var VERSION = '([0-9a-f]+)'/, "var VERSION = 'B$1'"));
fs.symlinkSync(a, current);

const port = await freePort();
const server = spawn('bash', [path.join(root, 'scripts/web.sh'), 'host', '--local', '--root', current, String(port)],
                     { cwd: root, stdio: ['ignore', 'inherit', 'inherit'], detached: true });
const origin = `http://127.0.0.1:${port}/`;
for (let k = 0; ; k++) {
  try { await fetch(origin, { method: 'HEAD' }); break; } catch (e) { if (k > 200) throw new Error('the server did not start'); }
  await new Promise((ok) => setTimeout(ok, 50));
}

const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true });
const context = await browser.newContext({ viewport: { width: PHONE.width, height: PHONE.height },
                                           deviceScaleFactor: PHONE.scale, isMobile: true, hasTouch: true });
const errors = [];
async function open() {
  const p = await context.newPage();
  p.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') errors.push(m.text()); });
  p.on('pageerror', (e) => errors.push(String(e)));
  await p.goto(origin);
  return p;
}
// What the page runs, once its title is drawn: its script's name, its caches.
async function state(p) {
  await p.waitForFunction(() => window.toriiReady !== undefined && Module.torii.drawn > 0, null,
                          { timeout: 30000, polling: 100 });
  return p.evaluate(async () => ({
    script: [...document.scripts].map((s) => s.getAttribute('src')).find((s) => s && s.startsWith('web.')),
    caches: (await caches.keys()).length }));
}

try {
  let p = await open();
  // A's worker has taken the page over.
  await p.waitForFunction(async () => navigator.serviceWorker.controller &&
                                      (await navigator.serviceWorker.getRegistration()).active.state === 'activated',
                          null, { timeout: 30000, polling: 100 });
  check((await state(p)).script === oldScript, 'the first visit runs build A');
  // The page of a first visit was drawn before its worker came (the worker
  // is registered once the title is up) and is only claimed by it; loaded
  // again, it comes through the worker, as every later visit does.
  await p.reload();
  check((await state(p)).script === oldScript, 'loaded again, through its worker, it is build A');

  fs.unlinkSync(current);
  fs.symlinkSync(b, current);
  await p.reload();
  let now = await state(p);
  check(now.script === oldScript, `reloaded while open, the page is still build A (${now.script}), from its cache, though the host has only B`);
  await p.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
  await p.waitForFunction(() => navigator.serviceWorker.getRegistration().then((r) => !!r.waiting), null, { timeout: 30000 });
  check(true, "build B's worker waits while a page of A is open");

  await p.close();
  // With no page of A open, B's worker takes over.
  for (let k = 0; ; k++) {
    // A worker that stops or starts again in between answers nothing this time.
    const states = await Promise.all(context.serviceWorkers().map(
      (w) => w.evaluate(() => VERSION[0] + self.serviceWorker.state).catch(() => 'gone')));
    if (states.includes('Bactivated')) break;  // A's version is lower-case hex
    if (k > 300) throw new Error(`build B's worker did not take over (${states.join(', ')})`);
    await new Promise((ok) => setTimeout(ok, 100));
  }
  p = await open();
  now = await state(p);
  check(now.script === newScript, 'the next page opened is build B');
  check(now.caches === 1, "build A's cache is gone");
  check(errors.length === 0, 'no errors or warnings in the console' + (errors.length ? ': ' + errors.slice(0, 5).join(' | ') : ''));
} catch (e) {
  problems.push(String(e));
  console.log('FAIL ' + e.message);
} finally {
  await browser.close();
  try { process.kill(-server.pid, 'SIGTERM'); } catch (e) { /* gone already */ }
  fs.rmSync(work, { recursive: true, force: true });
}
console.log(`update: ${problems.length ? 'FAILED' : 'passed'}`);
process.exit(problems.length ? 1 : 0);
