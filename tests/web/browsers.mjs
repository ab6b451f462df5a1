// One small interface over the three engines the browser test plays in:
//   Chromium  (Debian's chromium, by playwright-core over CDP),
//   Firefox   (Debian's firefox-esr, by puppeteer-core over WebDriver BiDi),
//   WebKit    (Debian's WebKitGTK, by its WebKitWebDriver over WebDriver classic,
//              with plain fetch; it needs a display: xvfb-run).
// Each gives: goto(url), reload(), evaluate(fn, arg), tap(x, y) in CSS
// pixels, screenshot(path), errors (console errors and warnings), close();
// Chromium also beforeEachLoad(fn), a script run in each page before its own.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';

export const PHONE = { width: 390, height: 844, scale: 3 };

export async function freePort() {
  const server = net.createServer();
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const { port } = server.address();
  await new Promise((ok) => server.close(ok));
  return port;
}

const pause = (ms) => new Promise((ok) => setTimeout(ok, ms));

async function chromium() {
  const { chromium } = await import('playwright-core');
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true });
  const context = await browser.newContext({ viewport: { width: PHONE.width, height: PHONE.height },
                                             deviceScaleFactor: PHONE.scale, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  return {
    name: 'chromium', version: browser.version(), errors, touch: true,
    beforeEachLoad: (fn) => context.addInitScript(fn),
    goto: (url) => page.goto(url),
    reload: () => page.reload(),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    tap: (x, y) => page.touchscreen.tap(x, y),
    // A finger put down, moved in four steps and lifted.
    drag: async (x, y, dx, dy) => {
      const cdp = await context.newCDPSession(page);
      const touch = (type, k) => cdp.send('Input.dispatchTouchEvent', {
        type, touchPoints: type === 'touchEnd' ? [] : [{ x: x + (dx * k) / 4, y: y + (dy * k) / 4 }] });
      await touch('touchStart', 0);
      for (let k = 1; k <= 4; k++) await touch('touchMove', k);
      await touch('touchEnd', 4);
      await cdp.detach();
    },
    viewport: (width, height) => page.setViewportSize({ width, height }),
    screenshot: (file) => page.screenshot({ path: file }),
    close: () => browser.close(),
  };
}

async function firefox() {
  const { default: puppeteer } = await import('puppeteer-core');
  const browser = await puppeteer.launch({ browser: 'firefox', protocol: 'webDriverBiDi', headless: true,
                                           executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr' });
  const page = await browser.newPage();
  await page.setViewport({ width: PHONE.width, height: PHONE.height, deviceScaleFactor: PHONE.scale,
                           isMobile: true, hasTouch: true });
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warn') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  return {
    name: 'firefox', version: await browser.version(), errors, touch: true,
    goto: (url) => page.goto(url),
    reload: () => page.reload(),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    tap: (x, y) => page.touchscreen.tap(x, y),
    screenshot: (file) => page.screenshot({ path: file }),
    close: () => browser.close(),
  };
}

// WebDriver classic has no console events: after each load the page's
// console.warn/error and uncaught errors are gathered into a list read back
// later, so what happens before that hook (the first moments) goes unseen.
const GATHER = `if (!window.__gathered) {
  window.__gathered = [];
  for (const k of ['warn', 'error']) {
    const was = console[k].bind(console);
    console[k] = (...a) => { window.__gathered.push(a.map(String).join(' ')); was(...a); };
  }
  addEventListener('error', (e) => window.__gathered.push(String(e.message)));
  addEventListener('unhandledrejection', (e) => window.__gathered.push(String(e.reason)));
}`;

async function webkit() {
  const port = await freePort();
  const driver = spawn(process.env.WEBKIT_DRIVER || 'WebKitWebDriver', ['--port=' + port],
                       { stdio: ['ignore', 'ignore', 'inherit'] });
  const base = `http://127.0.0.1:${port}`;
  async function call(method, where, body) {
    const r = await fetch(base + where, { method, headers: { 'Content-Type': 'application/json' },
                                          body: body === undefined ? undefined : JSON.stringify(body) });
    const answer = await r.json();
    if (answer.value && answer.value.error) throw new Error(`WebKitWebDriver ${where}: ${answer.value.error}: ${answer.value.message}`);
    return answer.value;
  }
  for (let k = 0; ; k++) {
    try { await fetch(base + '/status'); break; } catch (e) { if (k > 100) throw new Error('WebKitWebDriver does not answer'); }
    await pause(50);
  }
  const created = await call('POST', '/session', { capabilities: { alwaysMatch: { acceptInsecureCerts: true } } });
  const s = `/session/${created.sessionId}`;
  await call('POST', s + '/window/rect', { width: PHONE.width, height: PHONE.height });
  const errors = [];
  async function evaluate(fn, arg) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn.toString()})(arguments[0]))
        .then((v) => done({ value: v === undefined ? null : v }), (e) => done({ error: String(e) }));`;
    const out = await call('POST', s + '/execute/async', { script, args: [arg === undefined ? null : arg] });
    if (out && out.error) throw new Error(out.error);
    return out.value;
  }
  async function gather() {
    await call('POST', s + '/execute/sync', { script: GATHER, args: [] });
  }
  async function collect() {
    try {
      const got = await call('POST', s + '/execute/sync', { script: 'return window.__gathered || []', args: [] });
      errors.push(...got);
    } catch (e) { /* the page is going away */ }
  }
  const version = created.capabilities.browserVersion;
  return {
    name: 'webkit', version, errors, touch: false,
    goto: async (url) => { await call('POST', s + '/url', { url }); await gather(); },
    reload: async () => { await collect(); await call('POST', s + '/refresh', {}); await gather(); },
    evaluate,
    // WebKitGTK has no touch screen to drive: a mouse press, which the page
    // takes through the same pointer events. The mouse comes from a corner:
    // after a reload, a press where it already was reaches no element.
    tap: (x, y) => call('POST', s + '/actions', { actions: [{ type: 'pointer', id: 'finger', parameters: { pointerType: 'mouse' },
      actions: [{ type: 'pointerMove', x: 0, y: 0 }, { type: 'pointerMove', x: Math.round(x), y: Math.round(y) },
                { type: 'pointerDown', button: 0 }, { type: 'pause', duration: 60 }, { type: 'pointerUp', button: 0 }] }] }),
    screenshot: async (file) => fs.writeFileSync(file, Buffer.from(await call('GET', s + '/screenshot'), 'base64')),
    close: async () => {
      await collect();
      await call('DELETE', s).catch(() => {});
      driver.kill();
    },
  };
}

export const engines = { chromium, firefox, webkit };
