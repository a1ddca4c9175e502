// The page's speed and size figures, in the style of the window's: page load to the
// count prompt on the canvas, key press to the changed canvas, and the download size.
//   node tests/web/figures.mjs        (after ./dev.sh web build; ./dev.sh web figures does both)
// Times are taken inside the page (performance.now): a key's time is its keydown, a
// change's time is when the new pixels are put onto the canvas, which the browser
// shows with that animation frame. Exits 1 when a figure misses its target.
import {readdir, readFile} from 'node:fs/promises';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';

import {launchBrowser, pageDir, servePage, typeKeys} from './browser.mjs';
import {installProbe} from './probe.mjs';

const kLoads = 10, kEchoes = 40, kQuits = 5;

function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
}
const median = (values) => quantile(values, 0.5);
const ms = (value) => `${value.toFixed(1)} ms`;

async function openProbed(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(installProbe);
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForFunction(() => window.__probe.promptShownAt !== null, {timeout: 10000});
  return page;
}

// Time from the last keydown to the first put after it, once one comes.
async function pressAndTime(page, key) {
  const before = await page.evaluate(() => window.__probe.puts.length);
  await typeKeys(page, key);
  await page.waitForFunction((n) => window.__probe.puts.length > n, {timeout: 5000}, before);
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

async function main() {
  const chromium = await launchBrowser();
  const server = await servePage();
  let missed = false;
  const row = (figure, result, target, ok) => {
    if (ok === false) missed = true;
    console.log(`| ${figure} | ${result} | ${target}${ok === false ? ' MISSED' : ''} |`);
  };
  try {
    const loads = [];
    let interval = 0;
    for (let i = 0; i < kLoads; ++i) {
      const page = await openProbed(chromium.browser, server.url);
      loads.push(await page.evaluate(() => window.__probe.promptShownAt));
      interval = await frameInterval(page);
      await page.close();
    }

    const page = await openProbed(chromium.browser, server.url);
    const echoes = [];
    for (let i = 0; i < kEchoes; ++i) echoes.push(await pressAndTime(page, i % 2 === 0 ? '1' : '\b'));
    await page.close();

    const quits = [];
    for (let i = 0; i < kQuits; ++i) {
      const p = await openProbed(chromium.browser, server.url);
      await typeKeys(p, '7\n');
      await p.waitForFunction(() => window.__probe.puts.length > 2);
      await new Promise((done) => setTimeout(done, 100));  // the pattern complete and still
      quits.push(await pressAndTime(p, 'q'));
      await p.close();
    }

    const files = (await readdir(pageDir)).sort();
    let raw = 0, packed = 0;
    const sizes = [];
    for (const name of files) {
      const bytes = await readFile(join(pageDir, name));
      const gz = gzipSync(bytes, {level: 9}).length;
      raw += bytes.length, packed += gz;
      sizes.push(`${name} ${(gz / 1024).toFixed(1)} KB`);
    }

    // Judged by the frame interval of this run: a key that comes just after a frame
    // cannot show before the next one.
    const frames = (t) => `${(t / interval).toFixed(2)} frames`;
    console.log(`Chromium ${(await chromium.browser.version())}, animation frames every ${ms(interval)}`);
    console.log('| figure | result | target |');
    console.log('|---|---|---|');
    row(`page load to the count prompt on the canvas (${kLoads} loads)`,
        `median ${ms(median(loads))}, p95 ${ms(quantile(loads, 0.95))}`, 'median ≤ 500 ms', median(loads) <= 500);
    row(`key press to the echo on the canvas at the count prompt (${kEchoes} keys)`,
        `median ${ms(median(echoes))}, p95 ${ms(quantile(echoes, 0.95))} (${frames(quantile(echoes, 0.95))})`,
        'within the next animation frame', quantile(echoes, 0.95) <= interval * 1.5);
    row(`"q" to the end prompt on the canvas (${kQuits} pages)`,
        `median ${ms(median(quits))}, p95 ${ms(quantile(quits, 0.95))} (${frames(quantile(quits, 0.95))})`,
        'within the next animation frame', quantile(quits, 0.95) <= interval * 1.5);
    row('download, gzip -9 of every file of the page', `${(packed / 1024).toFixed(1)} KB (${(raw / 1024).toFixed(1)} KB unpacked)`,
        '< 100 KB', packed < 100 * 1024);
    console.log(`files: ${sizes.join(', ')}`);
  } finally {
    await chromium.close();
    await server.close();
  }
  process.exitCode = missed ? 1 : 0;
}

await main();
