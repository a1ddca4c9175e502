// The page's speed and size figures, per engine, in the style of the window's: page
// load to the count prompt on the canvas, key press to the changed canvas, the CPU a
// hidden page costs, and the download size.
//   node tests/web/figures.mjs [ENGINE...]   (after ./dev.sh web build; ./dev.sh web figures does both)
// The page is served plainly (no isolation headers), as most static hosts serve it.
// Times are taken inside the page (performance.now): a key's time is its keydown, a
// change's time is when the new pixels are put onto the canvas, which the browser
// shows with that animation frame. CPU is the browser's processes' (all of them, from
// /proc) over a few seconds. Exits 1 when a figure misses its target.
import {readFile, readdir} from 'node:fs/promises';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';

import {launchBrowser, pageDir, pageSite, singleFile, typeKeys} from './browser.mjs';
import {installProbe} from './probe.mjs';
import {launchWebKit} from './webkit.mjs';

const kLoads = 10, kEchoes = 40, kQuits = 5, kCpuSeconds = 5;

function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
}
const median = (values) => quantile(values, 0.5);
const ms = (value) => `${value.toFixed(1)} ms`;
const sleep = (time) => new Promise((done) => setTimeout(done, time));

// Clock ticks of CPU used so far by `root` and every process under it.
async function cpuTicks(root) {
  const parents = new Map(), ticks = new Map();
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = await readFile(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
      ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));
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
async function cpuShare(root) {
  const before = await cpuTicks(root), start = Date.now();
  await sleep(kCpuSeconds * 1000);
  return (await cpuTicks(root) - before) / 100 / ((Date.now() - start) / 1000);
}

// A tab on the page with the probe: puppeteer installs it before the page's scripts;
// over WebDriver it comes after the load, so the load time there is when a poll from
// outside first found the prompt complete.
async function openProbed(browser, url, engine) {
  const page = await browser.newPage();
  if (engine !== 'webkit') {
    await page.evaluateOnNewDocument(installProbe);
    await page.goto(url, {waitUntil: 'load'});
    await page.waitForFunction(() => window.__probe.promptShownAt !== null, {timeout: 10000});
    return page;
  }
  await page.goto(url);
  await page.evaluate(installProbe);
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

// Time from the last keydown to the first put after it, once one comes.
async function pressAndTime(page, key) {
  const before = await page.evaluate(() => window.__probe.puts.length);
  await typeKeys(page, key);
  await until(page, (n) => window.__probe.puts.length > n, before);
  return page.evaluate(() => {
    const {keys, puts} = window.__probe;
    const pressed = keys[keys.length - 1];
    return puts.find((t) => t >= pressed) - pressed;
  });
}

async function frameInterval(page) {
  return page.evaluate(() => {
    const f = window.__probe.frames;
    const gaps = f.slice(1).map((t, i) => t - f[i]).sort((a, b) => a - b);
    return gaps[Math.floor(gaps.length / 2)];
  });
}

async function measure(engine, url, row) {
  const launched = engine === 'webkit' ? await launchWebKit() : await launchBrowser(engine);
  const {browser} = launched;
  try {
    const loads = [];
    let interval = 0;
    for (let i = 0; i < kLoads; ++i) {
      const page = await openProbed(browser, url, engine);
      loads.push(await page.evaluate(() => window.__probe.promptShownAt));
      await sleep(200);
      interval = await frameInterval(page);
      await page.close();
    }

    const page = await openProbed(browser, url, engine);
    const echoes = [];
    for (let i = 0; i < kEchoes; ++i) echoes.push(await pressAndTime(page, i % 2 === 0 ? '1' : '\b'));
    await page.close();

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

    let visible = null, hidden = null, idle = null, turns = 0;
    if (engine !== 'webkit') {
      // What the browser costs by itself: a still page, hidden the same way.
      const still = await browser.newPage();
      await still.goto('data:text/html,<title>still</title><p>still</p>');
      const front = await browser.newPage();
      await front.bringToFront();
      await sleep(500);
      idle = await cpuShare(browser.process().pid);
      await front.close();
      await still.close();

      const p = await openProbed(browser, url, engine);
      await typeKeys(p, '7\n');
      await sleep(300);
      const turnsBefore = await p.evaluate(() => window.__probe.turns), start = Date.now();
      visible = await cpuShare(browser.process().pid);
      turns = (await p.evaluate(() => window.__probe.turns) - turnsBefore) / ((Date.now() - start) / 1000);
      const other = await browser.newPage();
      await other.bringToFront();
      await p.waitForFunction(() => document.visibilityState === 'hidden');
      await sleep(500);
      hidden = await cpuShare(browser.process().pid);
      await other.close();
      await p.close();
    }

    // Judged by the frame interval of this run: a key that comes just after a frame
    // cannot show before the next one.
    const frames = (t) => `${(t / interval).toFixed(2)} frames`;
    const version = engine === 'webkit' ? await browser.version() : await browser.version();
    console.log(`\n${engine}: ${version}, animation frames every ${ms(interval)}`);
    console.log('| figure | result | target |');
    console.log('|---|---|---|');
    row(`page load to the count prompt on the canvas (${kLoads} loads)${engine === 'webkit' ? ', seen from outside' : ''}`,
        `median ${ms(median(loads))}, p95 ${ms(quantile(loads, 0.95))}`, 'median ≤ 500 ms', median(loads) <= 500);
    row(`key press to the echo on the canvas at the count prompt (${kEchoes} keys)`,
        `median ${ms(median(echoes))} (${frames(median(echoes))}), p95 ${ms(quantile(echoes, 0.95))} (${frames(quantile(echoes, 0.95))})`,
        'median within the next frame, p95 ≤ 2 frames',
        median(echoes) <= interval * 1.05 && quantile(echoes, 0.95) <= interval * 2.05);
    row(`"q" to the end prompt on the canvas (${kQuits} pages)`,
        `median ${ms(median(quits))}, p95 ${ms(quantile(quits, 0.95))} (${frames(quantile(quits, 0.95))})`,
        'p95 ≤ 2 frames', quantile(quits, 0.95) <= interval * 2.05);
    if (hidden !== null) {
      row(`the pattern shown: the program's frames (its turns through the page's messages)`,
          `${Math.round(turns)} a second`, 'no limit of its own: thousands a second', turns >= 1000);
      row(`CPU of the browser's processes, the pattern shown (${kCpuSeconds} s)`, `${(visible * 100).toFixed(1)} % of a core`, '', undefined);
      row(`CPU of the browser's processes, the pattern's page hidden behind another tab (${kCpuSeconds} s)`,
          `${(hidden * 100).toFixed(1)} % of a core (a still page there: ${(idle * 100).toFixed(1)} %)`,
          '≤ 1 % more than a still page', hidden - idle <= 0.01);
    } else {
      row('CPU while hidden', 'not measured: MiniBrowser under Xvfb has no other tab to put in front', '≤ 1 %', undefined);
    }
  } finally {
    await launched.close();
  }
}

async function main() {
  const engines = process.argv.length > 2 ? process.argv.slice(2) : ['chromium', 'firefox', 'webkit'];
  const site = await pageSite('plain');
  let missed = false;
  const row = (figure, result, target, ok) => {
    if (ok === false) missed = true;
    console.log(`| ${figure} | ${result} | ${target}${ok === false ? ' MISSED' : ''} |`);
  };
  try {
    for (const engine of engines) await measure(engine, site.url, row);
  } finally {
    await site.close();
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
