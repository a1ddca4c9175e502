// What the browser tests, the figures and the screenshot share: the page on one of the
// hosts people use (served cross-origin isolated, served plainly, or opened from disk),
// Debian's Chromium or Firefox driven headless through puppeteer-core, and the canvas
// read back as pixels.
import {mkdtemp, readFile, readdir, rm} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';
import puppeteer from 'puppeteer-core';

import {startServer} from '../../screen/web/serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const repository = resolve(here, '../..');

export const pageDir = process.env.COLOUR_PATTERN_PAGE ?? join(repository, 'build-web/page');
export const singleFile = process.env.COLOUR_PATTERN_SINGLE_FILE ?? join(pageDir, '../colour_pattern.html');
export const expectedDir = process.env.COLOUR_PATTERN_EXPECTED ?? join(repository, 'build/tests/web/expected');

// The engine and host a test run is for: COLOUR_PATTERN_ENGINE (chromium, firefox) and
// COLOUR_PATTERN_HOST (isolated, plain, file).
export const engines = ['chromium', 'firefox'];
export const hosts = ['isolated', 'plain', 'file'];
export const engine = process.env.COLOUR_PATTERN_ENGINE ?? 'chromium';
export const host = process.env.COLOUR_PATTERN_HOST ?? 'isolated';
export const hostNames = {
  isolated: 'served cross-origin isolated',
  plain: 'served without isolation headers',
  file: 'opened from disk',
};

export const kWidth = 640;
export const kHeight = 480;

const executables = {
  chromium: process.env.CHROMIUM ?? '/usr/bin/chromium',
  firefox: process.env.FIREFOX ?? '/usr/bin/firefox-esr',
};

// A private browser in a fresh profile; Chromium reaches nothing but 127.0.0.1.
export async function launchBrowser(name = engine) {
  const profile = await mkdtemp(join(tmpdir(), `colour-pattern-${name}-`));
  let browser;
  if (name === 'firefox') {
    browser = await puppeteer.launch({
      browser: 'firefox', executablePath: executables.firefox, headless: true, userDataDir: profile,
      extraPrefsFirefox: {'network.proxy.type': 1, 'network.proxy.http': '127.0.0.1', 'network.proxy.http_port': 9,
                          'network.proxy.no_proxies_on': '127.0.0.1', 'network.proxy.allow_hijacking_localhost': false},
    });
  } else {
    const args = [
      '--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--disable-quic',
      '--no-first-run',
      '--no-default-browser-check',
      `--user-data-dir=${profile}`,
    ];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({executablePath: executables.chromium, headless: true, args});
  }
  return {
    browser,
    name,
    async close() {
      await browser.close();
      await rm(profile, {recursive: true, force: true});
    },
  };
}

export async function servePage({isolation = true} = {}) {
  const {server, url} = await startServer({root: pageDir, port: 0, isolation});
  // Browsers keep idle connections open; closing them lets the server stop at once.
  return {url, close: () => new Promise((done) => { server.close(done); server.closeAllConnections(); })};
}

// Where the page is, on `kind` of host: {url, close}.
export async function pageSite(kind = host) {
  if (kind === 'file') return {url: pathToFileURL(join(pageDir, 'index.html')).href, close: async () => {}};
  return servePage({isolation: kind === 'isolated'});
}

// The canvas as 640 x 480 RGBA bytes.
export async function canvasPixels(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

let palette = null;

// The expected screen `name`, as written by expected_screens: one palette index a pixel.
export async function expectedScreen(name) {
  palette ??= JSON.parse(await readFile(join(expectedDir, 'palette.json'), 'utf8'));
  return {name, indices: await readFile(join(expectedDir, `${name}.idx`))};
}

// Empty when the RGBA pixels show exactly `expected`; otherwise how they differ.
export function describeDifference(expected, rgba) {
  if (rgba.length !== kWidth * kHeight * 4) return `the canvas holds ${rgba.length / 4} pixels`;
  let wrong = 0, left = kWidth, right = -1, top = kHeight, bottom = -1;
  const first = [];
  for (let i = 0; i < kWidth * kHeight; ++i) {
    const want = palette[expected.indices[i]];
    const got = (rgba[4 * i] << 16) | (rgba[4 * i + 1] << 8) | rgba[4 * i + 2];
    if (got === want && rgba[4 * i + 3] === 255) continue;
    const x = i % kWidth, y = Math.floor(i / kWidth);
    if (wrong++ < 8) {
      const index = palette.indexOf(got);
      first.push(`  (${x}, ${y}): want index ${expected.indices[i]} (${hex(want)}), canvas shows ` +
                 `${hex(got)}${index < 0 ? ' (no palette colour)' : ` (index ${index})`}`);
    }
    left = Math.min(left, x), right = Math.max(right, x), top = Math.min(top, y), bottom = Math.max(bottom, y);
  }
  if (wrong === 0) return '';
  return `${wrong} pixels differ from ${expected.name}, within columns ${left}..${right}, ` +
         `rows ${top}..${bottom}; the first:\n${first.join('\n')}`;
}

function hex(rgb) { return rgb.toString(16).toUpperCase().padStart(6, '0'); }

// Waits until the canvas shows `name` exactly; fails with the last difference.
export async function waitForScreen(page, name, {timeout = 10000} = {}) {
  const expected = await expectedScreen(name);
  const deadline = Date.now() + timeout;
  let difference = '';
  for (;;) {
    difference = describeDifference(expected, await canvasPixels(page));
    if (difference === '') return;
    if (Date.now() > deadline) throw new Error(`the canvas did not show ${name}:\n${difference}`);
    await new Promise((done) => setTimeout(done, 20));
  }
}

// A new tab. Chromium attaches puppeteer to the page's service worker too, and a worker
// that stops just then can make the browser answer the new tab's creation with "Session
// with given id not found": the tab was never made, so it is asked for once more. Closing
// the tab meets the same race, and then the tab is gone already, which is all a close
// asks for.
const workerStopped = /Session with given id not found/;
export async function newTab(browser) {
  let page;
  try {
    page = await browser.newPage();
  } catch (error) {
    if (!workerStopped.test(String(error))) throw error;
    page = await browser.newPage();
  }
  const close = page.close.bind(page);
  page.close = async (...options) => {
    try {
      await close(...options);
    } catch (error) {
      if (!workerStopped.test(String(error))) throw error;
    }
  };
  return page;
}

// Logs whatever the page's Content-Security-Policy refuses as an error.
export function reportPolicyViolations() {
  document.addEventListener('securitypolicyviolation', (event) => {
    console.error(`securitypolicyviolation: ${event.effectiveDirective} refused ${event.blockedURI}`);
  });
}

// A new tab on the page, its console errors collected, a refusal of its
// Content-Security-Policy among them. `beforeLoad(page)` runs first (emulation, scripts
// for the new document).
export async function openPage(browser, url, {beforeLoad} = {}) {
  const page = await newTab(browser);
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  await page.evaluateOnNewDocument(reportPolicyViolations);
  if (beforeLoad) await beforeLoad(page);
  await page.goto(url, {waitUntil: 'load'});
  return {page, errors};
}

// Waits until `predicate(...args)` holds in the page, asking every `polling` ms. Not
// puppeteer's waitForFunction: over WebDriver BiDi some Firefox versions build its
// predicate with Function(), which the page's Content-Security-Policy refuses.
export async function waitUntil(page, predicate, {timeout = 5000, polling = 20} = {}, ...args) {
  const deadline = Date.now() + timeout;
  while (!(await page.evaluate(predicate, ...args))) {
    if (Date.now() > deadline) throw new Error(`timed out after ${timeout} ms waiting for ${predicate}`);
    await new Promise((done) => setTimeout(done, polling));
  }
}

// Types text as key presses: "\n" is Enter, "\b" Backspace.
export async function typeKeys(page, text) {
  const named = {'\n': 'Enter', '\b': 'Backspace'};
  for (const c of text) await page.keyboard.press(named[c] ?? c);
}

// Clock ticks of CPU used so far by `root` and every process under it, with those of the
// ended ones that a process under it has reaped (a closed tab's renderer).
async function cpuTicks(root) {
  const parents = new Map(), ticks = new Map();
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = await readFile(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
      ticks.set(Number(name), fields.slice(11, 15).reduce((sum, field) => sum + Number(field), 0));
    } catch { /* ended meanwhile */ }
  }
  let total = 0;
  for (const [pid, used] of ticks) {
    for (let p = pid; p > 1; p = parents.get(p) ?? 0) {
      if (p === root) { total += used; break; }
    }
  }
  return total;
}

// The share of one core `root`'s processes use over the next few seconds (ticks: 1/100 s).
export async function cpuShare(root, seconds) {
  const before = await cpuTicks(root), start = Date.now();
  await new Promise((done) => setTimeout(done, seconds * 1000));
  return (await cpuTicks(root) - before) / 100 / ((Date.now() - start) / 1000);
}
