// The page's speed and size figures, per engine, in the style of the window's: page
// load to the count prompt on the canvas, key press to the changed canvas beside a
// plain page that paints inside its keydown handler, the CPU a still pattern and a
// hidden page cost, and the download size.
//   node tests/web/figures.mjs [ENGINE...]   (after ./dev.sh web build; ./dev.sh web figures does both)
// The page is served plainly (no isolation headers), as most static hosts serve it.
// Times are taken inside the page (performance.now): a key's time is its keydown, a
// change's time is the start of the animation frame that shows it (a put inside an
// animation frame shows with it, one in a key's handler with the next). CPU is the
// browser's processes' (all of them, from /proc) over a few seconds. Exits 1 when a
// figure misses its target.
import {readFile, readdir} from 'node:fs/promises';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {gzipSync} from 'node:zlib';

import {cpuShare, launchBrowser, pageDir, pageSite, singleFile, typeKeys, waitUntil} from './browser.mjs';
import {startServer} from '../../screen/web/serve.mjs';
import {installProbe, turnMessage} from './probe.mjs';
import {launchWebKit} from './webkit.mjs';

const kLoads = 10, kEchoes = 40, kQuits = 5, kCpuSeconds = 5;

function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
}
const median = (values) => quantile(values, 0.5);
const ms = (value) => `${value.toFixed(1)} ms`;
const sleep = (time) => new Promise((done) => setTimeout(done, time));

// A tab on the page with the probe: puppeteer installs it before the page's scripts;
// over WebDriver it comes after the load, so the load time there is when a poll from
// outside first found the prompt complete.
async function openProbed(browser, url, engine) {
  const page = await browser.newPage();
  if (engine !== 'webkit') {
    await page.evaluateOnNewDocument(installProbe, turnMessage);
    await page.goto(url, {waitUntil: 'load'});
    await waitUntil(page, () => window.__probe.promptShownAt !== null, {timeout: 10000});
    return page;
  }
  await page.goto(url);
  await page.evaluate(installProbe, turnMessage);
  for (const deadline = Date.now() + 10000; ; await sleep(5)) {
    const shownAt = await page.evaluate(() => {
      const pixel = document.getElementById('screen').getContext('2d').getImageData(160, 0, 1, 1).data[0];
      return pixel === 255 ? performance.now() : null;
    });
    if (shownAt !== null) {
      await page.evaluate((at) => { window.__probe.promptShownAt = at; }, shownAt);
      return page;
    }
    if (Date.now() > deadline) throw new Error('no count prompt');
  }
}

async function until(page, predicate, arg) {
  for (const deadline = Date.now() + 5000; !(await page.evaluate(predicate, arg)); await sleep(2)) {
    if (Date.now() > deadline) throw new Error('timed out');
  }
}

// Time from the last keydown to the animation frame that shows the first put after it.
async function pressAndTime(page, key) {
  const before = await page.evaluate(() => window.__probe.puts.length);
  await typeKeys(page, key);
  await until(page, (n) => window.__probe.puts.length > n && window.__probe.shown[n] !== null, before);
  return page.evaluate(() => {
    const {keys, puts, shown} = window.__probe;
    const pressed = keys[keys.length - 1];
    return shown[puts.findIndex((t) => t >= pressed)] - pressed;
  });
}

const echoes = async (page) => {
  await page.bringToFront?.();
  await sleep(200);
  const times = [];
  for (let i = 0; i < kEchoes; ++i) times.push(await pressAndTime(page, i % 2 === 0 ? '1' : '\b'));
  return times;
};

async function measure(engine, url, plainUrl, row) {
  const launched = engine === 'webkit' ? await launchWebKit() : await launchBrowser(engine);
  const {browser} = launched;
  try {
    const loads = [];
    let interval = 0;
    for (let i = 0; i < kLoads; ++i) {
      const page = await openProbed(browser, url, engine);
      loads.push(await page.evaluate(() => window.__probe.promptShownAt));
      interval = await page.evaluate(() => window.__probe.frameInterval(300));
      await page.close();
    }

    // The page and the plain page in turn, so that both meet the same load (one tab at
    // a time: WebKitWebDriver drives one).
    const echoed = [], plainEchoed = [];
    for (let round = 0; round < 2; ++round) {
      for (const [at, times] of [[url, echoed], [plainUrl, plainEchoed]]) {
        const page = await openProbed(browser, at, engine);
        times.push(...await echoes(page));
        await page.close();
      }
    }

    const quits = [];
    for (let i = 0; i < kQuits; ++i) {
      const p = await openProbed(browser, url, engine);
      const shown = await p.evaluate(() => window.__probe.puts.length);
      await typeKeys(p, '7\n');
      await until(p, (n) => window.__probe.puts.length > n, shown);
      await sleep(100);  // the pattern complete and still
      quits.push(await pressAndTime(p, 'q'));
      await p.close();
    }

    let front = null, hidden = null, idle = null, idleHidden = null, turns = 0;
    if (engine === 'webkit') {
      // MiniBrowser, a window a tab, under the driver: a blank window, then the page's.
      const blank = await browser.newPage();
      await blank.goto('data:text/html,<title>blank</title><p>blank</p>');
      await sleep(500);
      idle = await cpuShare(launched.pid, kCpuSeconds);
      await blank.close();
      const p = await openProbed(browser, url, engine);
      await typeKeys(p, '7\n');
      await sleep(500);
      const turnsBefore = await p.evaluate(() => window.__probe.turns), start = Date.now();
      front = await cpuShare(launched.pid, kCpuSeconds);
      turns = (await p.evaluate(() => window.__probe.turns) - turnsBefore) / ((Date.now() - start) / 1000);
      await p.close();
    } else {
      const pid = browser.process().pid;
      // What the browser costs by itself: a blank tab in front, then behind another.
      const blank = await browser.newPage();
      await blank.goto('data:text/html,<title>blank</title><p>blank</p>');
      await blank.bringToFront();
      await sleep(500);
      idle = await cpuShare(pid, kCpuSeconds);
      const other = await browser.newPage();
      await other.bringToFront();
      await sleep(2000);
      idleHidden = await cpuShare(pid, kCpuSeconds);
      await other.close();
      await blank.close();

      const p = await openProbed(browser, url, engine);
      await p.bringToFront();
      await typeKeys(p, '7\n');
      await sleep(500);
      const turnsBefore = await p.evaluate(() => window.__probe.turns), start = Date.now();
      front = await cpuShare(pid, kCpuSeconds);
      turns = (await p.evaluate(() => window.__probe.turns) - turnsBefore) / ((Date.now() - start) / 1000);
      const next = await browser.newPage();
      await next.bringToFront();
      await waitUntil(p, () => document.visibilityState === 'hidden');
      await sleep(2000);  // the browser's own work on hiding a tab is over
      hidden = await cpuShare(pid, kCpuSeconds);
      await next.close();
      await p.close();
    }

    // Judged by the frame interval of this run: a key that comes just after a frame
    // cannot show before the next one.
    const frames = (t) => `${(t / interval).toFixed(2)} frames`;
    const percent = (share) => `${(share * 100).toFixed(1)} %`;
    const version = await browser.version();
    console.log(`\n${engine}: ${version}, animation frames every ${ms(interval)}`);
    console.log('| figure | result | target |');
    console.log('|---|---|---|');
    row(`page load to the count prompt on the canvas (${kLoads} loads)${engine === 'webkit' ? ', seen from outside' : ''}`,
        `median ${ms(median(loads))}, p95 ${ms(quantile(loads, 0.95))}`, 'median ≤ 500 ms', median(loads) <= 500);
    row(`key press to the echo on the canvas at the count prompt (${echoed.length} keys)`,
        `median ${ms(median(echoed))} (${frames(median(echoed))}), p95 ${ms(quantile(echoed, 0.95))} (${frames(quantile(echoed, 0.95))})`,
        'median within the next frame, p95 ≤ 2 frames',
        median(echoed) <= interval * 1.05 && quantile(echoed, 0.95) <= interval * 2.05);
    row(`the same keys on a plain page that paints its canvas in its keydown handler`,
        `median ${ms(median(plainEchoed))}, p95 ${ms(quantile(plainEchoed, 0.95))}`,
        'the page\'s median within 2 ms of it', median(echoed) - median(plainEchoed) <= 2);
    row(`"q" to the end prompt on the canvas (${kQuits} pages)`,
        `median ${ms(median(quits))}, p95 ${ms(quantile(quits, 0.95))} (${frames(quantile(quits, 0.95))})`,
        'p95 ≤ 2 frames', quantile(quits, 0.95) <= interval * 2.05);
    row('the pattern shown and still: the program\'s turns a second', `${Math.round(turns)}`,
        'none: it waits for a key', turns === 0);
    row(`CPU of the browser's processes, the still pattern in front (${kCpuSeconds} s)`,
        `${percent(front)} of a core (a blank ${engine === 'webkit' ? 'window' : 'tab in front'}: ${percent(idle)})`,
        '≤ 3 % more than a blank tab', front - idle <= 0.03);
    if (hidden !== null) {
      row(`CPU of the browser's processes, the pattern's page hidden behind another tab (${kCpuSeconds} s)`,
          `${percent(hidden)} of a core (a blank tab there: ${percent(idleHidden)})`,
          '≤ 1 % more than a blank tab', hidden - idleHidden <= 0.01);
    } else {
      row('CPU, the page hidden', 'not measured: MiniBrowser under Xvfb has no other tab to put in front', '', undefined);
    }
  } finally {
    await launched.close();
  }
}

async function main() {
  const engines = process.argv.length > 2 ? process.argv.slice(2) : ['chromium', 'firefox', 'webkit'];
  const site = await pageSite('plain');
  const plainSite = await startServer({root: join(dirname(fileURLToPath(import.meta.url)), 'fixtures'), port: 0,
                                       isolation: false});
  let missed = false;
  const row = (figure, result, target, ok) => {
    if (ok === false) missed = true;
    console.log(`| ${figure} | ${result} | ${target}${ok === false ? ' MISSED' : ''} |`);
  };
  try {
    for (const engine of engines) await measure(engine, site.url, plainSite.url, row);
  } finally {
    await site.close();
    plainSite.server.close();
    plainSite.server.closeAllConnections();
  }

  const gzipped = async (path) => {
    const bytes = await readFile(path);
    return {raw: bytes.length, packed: gzipSync(bytes, {level: 9}).length};
  };
  const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
  console.log('\n| download | gzip -9 | unpacked | target |\n|---|---|---|---|');
  let folder = {raw: 0, packed: 0};
  for (const name of await readdir(pageDir)) {
    const size = await gzipped(join(pageDir, name));
    folder = {raw: folder.raw + size.raw, packed: folder.packed + size.packed};
  }
  const single = await gzipped(singleFile);
  for (const [what, size] of [['the page folder, build-web/page/', folder], ['the single file, colour_pattern.html', single]]) {
    console.log(`| ${what} | ${kb(size.packed)} | ${kb(size.raw)} | < 100 KB${size.packed < 100 * 1024 ? '' : ' MISSED'} |`);
    if (size.packed >= 100 * 1024) missed = true;
  }
  process.exitCode = missed ? 1 : 0;
}

await main();
