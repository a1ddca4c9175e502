// The colour pattern page in one headless browser on one kind of host (COLOUR_PATTERN_ENGINE,
// COLOUR_PATTERN_HOST; run_all.mjs runs every pair): real key presses into the page,
// the canvas read back and compared pixel for pixel with the expected screens that the
// window's end-to-end tests use (written by expected_screens).
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';
import {KnownDevices} from 'puppeteer-core';

import {cp, mkdtemp, readFile, rm, writeFile} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {pathToFileURL} from 'node:url';

import {startServer} from '../../screen/web/serve.mjs';

import {axeViolations, axeVersion} from './audits.mjs';
import {
  canvasPixels, cpuShare, engine, expectedDir, expectedScreen, host, hostNames, launchBrowser, newTab, openPage, pageDir,
  pageSite, singleFile, typeKeys, waitForScreen, waitUntil,
} from './browser.mjs';
import {glue, installProbe, turnMessage} from './probe.mjs';

// The key table's page rows, written by the desktop build (its target page_key_cases).
const keyCasesFile = process.env.COLOUR_PATTERN_KEY_CASES ??
  new URL('../../build/tests/keyboard/page_key_cases.json', import.meta.url);
// The windows' table of counts typed at the first prompt, written beside the expected
// screens with the names of the screens each row shows.
const patternCases = JSON.parse(await readFile(join(expectedDir, 'pattern_cases.json'), 'utf8'));

let browser, site;
before(async () => {
  [browser, site] = await Promise.all([launchBrowser(engine), pageSite(host)]);
});
after(async () => {
  await browser?.close();
  await site?.close();
});

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// A fresh tab, a fresh program: at the count prompt, with nothing logged as an error.
async function programAtCountPrompt(t, options) {
  const opened = await openPage(browser.browser, site.url, options);
  t.after(() => opened.page.close());
  await waitForScreen(opened.page, 'count_prompt');
  return opened;
}

// A page in the cycle: the count typed at the prompt and its pattern on the canvas.
async function pageInCycle(t, {count = '7', ...options} = {}) {
  const opened = await programAtCountPrompt(t, options);
  await typeKeys(opened.page, `${count}\n`);
  await waitForScreen(opened.page, `pattern_${count}`);
  return opened;
}

// Key-downs and key-ups delivered in one task, as a busy program would find them at
// its next poll: "\n" is Enter. The events are the page's own (untrusted), so a key
// the page leaves to the browser does nothing here either.
async function burst(page, text) {
  await page.evaluate((text) => {
    for (const c of text) {
      const key = c === '\n' ? 'Enter' : c;
      const code = c === '\n' ? 'Enter' : /[0-9]/.test(c) ? `Digit${c}` : `Key${c.toUpperCase()}`;
      for (const type of ['keydown', 'keyup']) {
        window.dispatchEvent(new KeyboardEvent(type, {key, code, bubbles: true, cancelable: true}));
      }
    }
  }, text);
}

// Whether the page kept a key-down from the browser, for a key given as KeyboardEvent
// fields (dispatched by the page itself, so the browser acts on none of them).
async function keptFromBrowser(page, init) {
  return page.evaluate((init) => {
    const event = new KeyboardEvent('keydown', {bubbles: true, cancelable: true, ...init});
    window.dispatchEvent(event);
    window.dispatchEvent(new KeyboardEvent('keyup', {bubbles: true, ...init}));
    return event.defaultPrevented;
  }, init);
}

async function canvasBox(page) {
  return page.$eval('#screen', (c) => {
    const box = c.getBoundingClientRect();
    return {width: c.width, height: c.height, left: box.left, top: box.top, cssWidth: box.width,
            cssHeight: box.height, rendering: getComputedStyle(c).imageRendering,
            ratio: devicePixelRatio, innerWidth, innerHeight,
            scrollWidth: document.documentElement.scrollWidth, scrollHeight: document.documentElement.scrollHeight,
            status: document.getElementById('status').getBoundingClientRect().bottom};
  });
}

describe(`the page in ${engine}, ${hostNames[host]}`, () => {
  test('shows the count prompt on an unscaled canvas titled Untitled that has the keyboard', async (t) => {
    const {page, errors} = await programAtCountPrompt(t);
    assert.equal(await page.title(), 'Untitled');
    const canvas = await page.$eval('#screen', (c) => {
      const box = c.getBoundingClientRect(), style = getComputedStyle(c);
      return {width: c.width, height: c.height, cssWidth: box.width, cssHeight: box.height,
              rendering: style.imageRendering, focused: document.activeElement === c};
    });
    assert.deepEqual(canvas, {width: 640, height: 480, cssWidth: 640, cssHeight: 480,
                              rendering: 'pixelated', focused: true});

    await typeKeys(page, '12');
    await waitForScreen(page, 'count_prompt_12');

    // Focus elsewhere, then a click gives the keyboard back to the screen.
    await page.evaluate(() => {
      const field = document.createElement('input');
      document.body.append(field);
      field.focus();
    });
    await page.click('#screen');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    assert.deepEqual(errors, []);
  });

  test('takes the keys it uses from the page: Backspace edits, Tab, F2 and arrows do nothing else', async (t) => {
    const {page, errors} = await programAtCountPrompt(t);
    await typeKeys(page, '123');
    for (const key of ['Backspace', 'Tab', 'F2', 'ArrowLeft', 'F1', 'Escape']) await page.keyboard.press(key);
    await waitForScreen(page, 'count_prompt_12');
    // The focus not moved by Tab.
    await sleep(300);
    await waitForScreen(page, 'count_prompt_12', {timeout: 0});
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    assert.deepEqual(errors, []);
  });

  test('takes from the page exactly the key presses the program gets', async (t) => {
    const {page, errors} = await programAtCountPrompt(t);
    // Seen after the program's listener: was the press kept from the page?
    await page.evaluate(() => {
      window.__taken = [];
      document.addEventListener('keydown', (e) => window.__taken.push(e.defaultPrevented));
    });
    const taken = async (keys) => {
      await page.evaluate(() => { window.__taken = []; });
      for (const key of keys) await page.keyboard.down(key);
      for (const key of [...keys].reverse()) await page.keyboard.up(key);
      return page.evaluate(() => window.__taken.at(-1));
    };
    const cases = [
      [['a'], true], [['Shift', 'W'], true], [['Tab'], true], [['Backspace'], true],
      [['F1'], true], [['F10'], true], [['ArrowUp'], true], [['Control', 'w'], true],
      [['Alt', 'q'], true], [['Alt', '1'], true], [['Control', '1'], false],
      [['Meta', 'r'], false], [['Shift'], false], [['Alt'], false],
    ];
    for (const [keys, expected] of cases) {
      assert.equal(await taken(keys), expected, keys.join('+'));
    }
    // None of them is part of a number: the prompt shows "a" and "W" dropped too.
    await waitForScreen(page, 'count_prompt');
    assert.deepEqual(errors, []);
  });

  test("leaves the browser's own shortcuts to the browser, and means the same by every other key", async (t) => {
    const {page, errors} = await pageInCycle(t);
    // The one table of key cases, as a page sees each press: every row the page keeps
    // or leaves to the browser as the table says, the browser's shortcuts among them.
    // Rows that type "q" or "w" are left out: they would leave the cycle this test stays in.
    const rows = JSON.parse(await readFile(keyCasesFile, 'utf8'))
      .filter(({init}) => !(/^[qwQW]$/.test(init.key) && !init.ctrlKey && !init.altKey && !init.metaKey));
    assert.ok(rows.some((row) => row.browserShortcut), 'the key table names browser shortcuts');
    for (const {what, init, leftAltHeld, keptFromBrowser: kept} of rows) {
      // The left Alt held, as a user holds it for Alt+D and Alt+Left.
      if (leftAltHeld) {
        await page.evaluate(() => window.dispatchEvent(new KeyboardEvent('keydown', {key: 'Alt', code: 'AltLeft', altKey: true})));
      }
      assert.equal(await keptFromBrowser(page, init), kept, what);
      if (leftAltHeld) {
        await page.evaluate(() => window.dispatchEvent(new KeyboardEvent('keyup', {key: 'Alt', code: 'AltLeft'})));
      }
    }
    // None of them was "q" or "w": the cycle goes on with the same pattern.
    await sleep(200);
    await waitForScreen(page, 'pattern_7', {timeout: 0});
    assert.deepEqual(errors, []);
  });

  for (const {typed, pattern, quitKey, endPrompt} of patternCases) {
    test(`draws the pattern and the bar for the count ${typed}, then the end prompt over it for "${quitKey}"`, async (t) => {
      const {page, errors} = await programAtCountPrompt(t);
      await typeKeys(page, `${typed}\n`);
      await waitForScreen(page, pattern);
      await typeKeys(page, quitKey);
      await waitForScreen(page, endPrompt);
      assert.deepEqual(errors, []);
    });
  }

  test('at a still picture paints nothing, takes no turn and asks for no animation frame, yet answers the next key', async (t) => {
    const {page, errors} = await pageInCycle(t, {beforeLoad: (page) => page.evaluateOnNewDocument(installProbe, turnMessage)});
    const since = (before) => page.evaluate((before) => {
      const {puts, frames, turns} = window.__probe;
      return {puts: puts.length - before.puts, frames: frames.length - before.frames, turns: turns - before.turns};
    }, before);
    // Still once the frame that showed the pattern and the program's last pass are over.
    await waitUntil(page, () => performance.now() - Math.max(window.__probe.frames.at(-1),
                                                                    window.__probe.turnTimes.at(-1) ?? 0) > 250,
                               {timeout: 5000, polling: 50});
    const before = await since({puts: 0, frames: 0, turns: 0});
    await page.evaluate(() => {
      window.__told = 0;
      new MutationObserver((changes) => { window.__told += changes.length; })
        .observe(document.body, {subtree: true, childList: true, characterData: true, attributes: true});
    });
    await sleep(500);
    assert.deepEqual(await since(before), {puts: 0, frames: 0, turns: 0}, 'work done at a still picture');
    assert.equal(await page.evaluate(() => window.__told), 0, 'the page changed while the picture was still');
    // The next key wakes it: its answer drawn and painted in a frame asked for at once.
    await typeKeys(page, 'q');
    await waitForScreen(page, 'end_prompt_7');
    const woken = await since(before);
    assert.ok(woken.puts >= 1 && woken.frames >= 1, JSON.stringify(woken));
    assert.deepEqual(errors, []);
  });

  // The figure beside its target: the browser's processes, in front with the page at a
  // still picture, against the same browser with a blank tab in front.
  test('costs the browser next to nothing in front at a still pattern and at the count prompt', async (t) => {
    const seconds = 3;
    const margin = 0.03;  // of a core, over the blank tab's share
    const blank = await browser.browser.newPage();
    await blank.goto('data:text/html,<title>blank</title>');
    await blank.bringToFront();
    await sleep(300);
    const idle = await cpuShare(browser.browser.process().pid, seconds);
    await blank.close();
    const {page, errors} = await programAtCountPrompt(t);
    await page.bringToFront();
    // Served, the page's worker first keeps its files: the load's work, not the prompt's.
    if (host !== 'file') {
      await waitUntil(page, () => navigator.serviceWorker.controller !== null, {timeout: 10000});
    }
    // The browser's own work after a load (WebAssembly compiled anew in the background,
    // caches written) may still run on a loaded machine: a share over the target is taken
    // again, up to three times. A page that spins is over it every time.
    const settledShare = async () => {
      let share;
      for (let look = 0; look < 3; ++look) {
        share = await cpuShare(browser.browser.process().pid, seconds);
        if (share - idle <= margin) break;
      }
      return share;
    };
    await sleep(1000);
    const prompt = await settledShare();
    await typeKeys(page, '7\n');
    await waitForScreen(page, 'pattern_7');
    await sleep(300);
    const still = await settledShare();
    const percent = (share) => `${(share * 100).toFixed(1)} %`;
    t.diagnostic(`CPU of the browser's processes over ${seconds} s: a blank tab ${percent(idle)}, ` +
                 `the count prompt ${percent(prompt)}, a still pattern ${percent(still)} of a core ` +
                 `(target: at most ${Math.round(margin * 100)} % more than the blank tab)`);
    assert.ok(still - idle <= margin, `a still pattern: ${percent(still)} against ${percent(idle)} for a blank tab`);
    assert.ok(prompt - idle <= margin, `the count prompt: ${percent(prompt)} against ${percent(idle)} for a blank tab`);
    assert.deepEqual(errors, []);
  });

  test('types no digit for Ctrl with a digit, and a point for the keypad\'s decimal key on any layout', async (t) => {
    const {page, errors} = await programAtCountPrompt(t);
    await typeKeys(page, '1');
    for (const digit of ['1', '9', '0']) {
      await page.keyboard.down('Control');
      await page.keyboard.press(digit);
      await page.keyboard.up('Control');
    }
    // The keypad's decimal key as a US layout (a point) and a German one (a comma) name
    // it with Num Lock on: the page's own events carry them, as no emulated keyboard here
    // has those layouts.
    for (const key of ['.', ',']) {
      await page.evaluate((key) => {
        for (const type of ['keydown', 'keyup']) {
          window.dispatchEvent(new KeyboardEvent(type, {key, code: 'NumpadDecimal', bubbles: true, cancelable: true}));
        }
      }, key);
      await typeKeys(page, '5');
      await waitForScreen(page, 'count_prompt_1.5');
      await page.keyboard.press('Backspace');
      await page.keyboard.press('Backspace');
    }
    assert.deepEqual(errors, []);
  });

  test('hands Ctrl and left Alt combinations over as keys of their own, not as the letter', async (t) => {
    const {page, errors} = await pageInCycle(t);
    const chord = async (modifier, key) => {
      await page.keyboard.down(modifier);
      await page.keyboard.press(key);
      await page.keyboard.up(modifier);
    };
    await chord('Control', 'q');
    await chord('AltLeft', 'q');
    await chord('AltLeft', 'w');
    await sleep(300);
    await waitForScreen(page, 'pattern_7', {timeout: 0});
    // The right Alt types characters, as AltGr does on many layouts: this is "q".
    await chord('AltRight', 'q');
    await waitForScreen(page, 'end_prompt_7');
    assert.deepEqual(errors, []);
  });

  test('takes a manual entry after "w" and draws the entered colours', async (t) => {
    const {page, errors} = await pageInCycle(t);
    await typeKeys(page, 'w');
    await waitForScreen(page, 'count_prompt');
    await typeKeys(page, '2\n4');
    await waitForScreen(page, 'first_value_prompt_2_4');
    await typeKeys(page, '\n12\n');
    await waitForScreen(page, 'pattern_entered_4_12');
    assert.deepEqual(errors, []);
  });

  test('ends after "q" and a key at the end prompt, and then stays still, saying so', async (t) => {
    const {page, errors} = await pageInCycle(t);
    await typeKeys(page, 'q');
    await waitForScreen(page, 'end_prompt_7');
    await page.keyboard.press('Shift');  // a modifier alone is no key
    await sleep(200);
    await waitForScreen(page, 'end_prompt_7', {timeout: 0});

    await typeKeys(page, 'x');
    await page.waitForSelector('body[data-ended="true"]', {timeout: 5000});
    const status = await page.$eval('#status', (s) => s.textContent);
    assert.match(status, /The program has ended/);
    const blank = async () => (await canvasPixels(page)).every((v, i) => (i % 4 === 3 ? v === 255 : v === 0));
    assert.ok(await blank(), 'the canvas is cleared');
    await typeKeys(page, '7\nw');
    await sleep(200);
    assert.ok(await blank(), 'the canvas stays cleared');
    assert.equal(await page.$eval('#status', (s) => s.textContent), status);
    // Keys belong to the page again.
    const prevented = await page.evaluate(() => {
      const seen = [];
      document.addEventListener('keydown', (e) => seen.push(e.defaultPrevented));
      window.__seen = seen;
    }).then(() => page.keyboard.press('Tab')).then(() => page.evaluate(() => window.__seen));
    assert.deepEqual(prevented, [false]);
    assert.deepEqual(errors, []);
  });

  test('keeps keys that come while the program is busy and hands them over in order', async (t) => {
    const {page, errors} = await pageInCycle(t);
    await burst(page, 'w2\n4');
    await waitForScreen(page, 'first_value_prompt_2_4');
    assert.deepEqual(errors, []);
  });

  test('keeps at most 15 keys of a flood that comes while the program is busy', async (t) => {
    const {page, errors} = await pageInCycle(t);
    await burst(page, 'w' + '1234567890'.repeat(4));
    // "w" and fourteen digits reached the program; the other 26 digits were lost.
    await waitForScreen(page, 'count_prompt_flooded');
    await sleep(300);
    await waitForScreen(page, 'count_prompt_flooded', {timeout: 0});
    assert.deepEqual(errors, []);
  });

  test('keeps keys typed while it loads, up to the 15 the queue holds, for the program when it starts', async (t) => {
    // The program's start held back until released, as on a slow connection or phone.
    const holdStart = (name) => {
      let factory = null, release = null;
      const released = new Promise((done) => { release = done; });
      window.__releaseProgram = release;
      Object.defineProperty(window, name, {
        configurable: true,
        get: () => factory && ((module) => released.then(() => factory(module))),
        set: (value) => { factory = value; },
      });
    };
    for (const [typed, screen] of [['7\n', 'pattern_7'], ['1234567890'.repeat(3), 'count_prompt_flooded_at_load']]) {
      const {page, errors} = await openPage(browser.browser, site.url,
                                            {beforeLoad: (page) => page.evaluateOnNewDocument(holdStart, glue.factory)});
      t.after(() => page.close());
      assert.equal(await page.$eval('#status', (s) => s.textContent), 'Loading…');
      await typeKeys(page, typed);
      await page.evaluate(() => window.__releaseProgram());
      await waitForScreen(page, screen);
      assert.deepEqual(errors, [], typed);
    }
  });

  test('costs nothing while hidden behind another tab, and shows the current picture when in front again', async (t) => {
    const {page, errors} = await pageInCycle(t, {beforeLoad: (page) => page.evaluateOnNewDocument(installProbe, turnMessage)});
    const other = await newTab(browser.browser);
    t.after(() => other.close());
    await other.bringToFront();
    await waitUntil(page, () => window.__probe.visibility.at(-1)?.state === 'hidden', {timeout: 5000});
    // A key while hidden ("w", a manual entry): the program takes it, and its answer
    // waits for the page to be seen.
    await burst(page, 'w');
    await sleep(500);
    const hidden = await page.evaluate(() => {
      const {frames, turnTimes, visibility} = window.__probe;
      const at = visibility.at(-1).at;
      return {frames: frames.filter((time) => time > at).length, turns: turnTimes.filter((time) => time > at).length,
              state: document.visibilityState};
    });
    assert.equal(hidden.state, 'hidden');
    // An animation frame already on its way when the page was hidden may still come, at
    // once; none after it.
    assert.ok(hidden.frames <= 1, `${hidden.frames} animation frames while hidden`);
    assert.equal(hidden.turns, 0, 'the program took turns while hidden');

    await page.bringToFront();
    await waitUntil(page, () => document.visibilityState === 'visible', {timeout: 5000});
    await waitForScreen(page, 'count_prompt');
    await typeKeys(page, '2\n4');
    await waitForScreen(page, 'first_value_prompt_2_4');
    assert.deepEqual(errors, []);
  });

  test('says what the screen shows to assistive technology: prompts, echo, colour labels, the end prompt', async (t) => {
    const {page, errors} = await programAtCountPrompt(t);
    // Chromium's accessibility tree; Firefox's is out of reach over WebDriver BiDi, so
    // there the live region and the label that make it.
    const said = async () => {
      if (engine === 'chromium') {
        const names = [];
        const walk = (node) => {
          if (node.name) names.push(`${node.role}: ${node.name}`);
          for (const child of node.children ?? []) walk(child);
        };
        walk(await page.accessibility.snapshot({interestingOnly: false}));
        return names;
      }
      return page.evaluate(() => [
        ...[...document.getElementById('said').children].filter((row) => row.textContent).map((row) => `StaticText: ${row.textContent}`),
        `image: ${document.getElementById('screen').getAttribute('aria-label')}`,
        `textbox: ${document.getElementById('keys').getAttribute('aria-label')}`]);
    };
    const steps = [
      ['', 'count_prompt', ['StaticText: How Many Colors = ?', 'image: Colour pattern screen: How Many Colors = ?']],
      ['12', 'count_prompt_12', ['StaticText: How Many Colors = ? 12', 'image: Colour pattern screen: How Many Colors = ? 12']],
      ['\b\b7\n', 'pattern_7', ['image: Colour pattern screen: a colour pattern']],
      ['w2\n', 'first_value_prompt_2', ['StaticText: Color 1 ?', 'textbox: Keyboard for the screen']],
      ['4\n12\n', 'pattern_entered_4_12', []],
      ['q', null, ['StaticText: Press any key to continue']],  // the end prompt over the entered colours
    ];
    for (const [keys, screen, expected] of steps) {
      await typeKeys(page, keys);
      if (screen) await waitForScreen(page, screen);
      let names = [];
      for (const deadline = Date.now() + 5000; Date.now() < deadline; await sleep(50)) {
        names = await said();
        if (expected.every((name) => names.includes(name))) break;
      }
      for (const name of expected) assert.ok(names.includes(name), `${screen ?? 'the end prompt'}: no "${name}" in ${JSON.stringify(names)}`);
    }
    assert.deepEqual(errors, []);
  });

  test('talks to nobody: its policy refuses a fetch to another origin, and refuses nothing it does itself', async (t) => {
    const {page, errors} = await programAtCountPrompt(t);
    const refused = await page.evaluate(() => new Promise((done) => {
      const seen = [];
      document.addEventListener('securitypolicyviolation', (event) => seen.push(event.effectiveDirective));
      fetch('http://127.0.0.2:9/').then(() => done({fetched: true, seen}), () => setTimeout(() => done({fetched: false, seen}), 100));
    }));
    assert.deepEqual(refused, {fetched: false, seen: ['connect-src']});
    assert.ok(errors.length > 0 && errors.every((error) => /127\.0\.0\.2|connect-src/.test(error)), errors.join('\n'));
  });

  test('keeps every canvas pixel on the same whole number of device pixels at any device pixel ratio', async (t) => {
    const {page, errors} = await programAtCountPrompt(t);
    // One page, the ratio changed under it: zoom, which keeps the window's device pixels
    // and so changes its size in CSS pixels; or the window moved to another screen, the
    // size in CSS pixels kept, which only the ratio's media query tells (Chromium's
    // emulation does not send that change, so there only zoom).
    const changes = [['zoom', (ratio) => ({width: Math.round(2800 / ratio), height: Math.round(2200 / ratio)})]];
    if (engine !== 'chromium') changes.push(['another screen', () => ({width: 1400, height: 1100})]);
    for (const [change, size] of changes) for (const ratio of [1, 1.25, 1.5, 1.75, 2, 2.5, 3, 1]) {
      await page.setViewport({...size(ratio), deviceScaleFactor: ratio});
      // Until the page has laid itself out anew for the ratio: its size and its place (a
      // look between the change and the page's answer to it still sees the old place).
      await waitUntil(page, (ratio) => {
        const box = document.getElementById('screen').getBoundingClientRect();
        const onGrid = (css) => Math.abs(css * ratio - Math.round(css * ratio)) <= ratio / 64;
        return devicePixelRatio === ratio && Math.abs(box.width * ratio / 640 - Math.round(box.width * ratio / 640)) < 1e-3 &&
          onGrid(box.left) && onGrid(box.top);
      }, {timeout: 5000}, ratio).catch(() => {});
      const box = await canvasBox(page);
      const perPixel = box.cssWidth * ratio / 640;
      // Layout places boxes in 1/64 CSS pixels, and the paint snaps what is that close.
      const onGrid = (css) => Math.abs(css * ratio - Math.round(css * ratio)) <= ratio / 64;
      assert.equal(box.ratio, ratio);
      assert.ok(Number.isInteger(Math.round(perPixel)) && Math.abs(perPixel - Math.round(perPixel)) < 1e-3 &&
                perPixel >= 1, `${change} ${ratio}: ${perPixel} device pixels per canvas pixel`);
      assert.ok(Math.abs(box.cssHeight * ratio / 480 - perPixel) < 1e-3, `${change} ${ratio}: square pixels`);
      assert.ok(onGrid(box.left) && onGrid(box.top), `${change} ${ratio}: at ${box.left}, ${box.top} off the device grid`);
      assert.equal(Math.round(perPixel), Math.max(1, Math.round(ratio)), `${change} ${ratio}: the ratio rounded`);
      assert.deepEqual([box.width, box.height], [640, 480]);
    }
    assert.deepEqual(await canvasBox(page).then((b) => [b.cssWidth, b.cssHeight]), [640, 480], 'at 100 %');
    await waitForScreen(page, 'count_prompt');
    assert.deepEqual(errors, []);
  });
});

// Phones and tablets: Chromium's device emulation, with touch.
describe(`the page on phones and tablets in ${engine}, ${hostNames[host]}`, {skip: engine !== 'chromium' && 'touch emulation is Chromium\'s'}, () => {
  const devices = ['iPhone 13', 'iPhone 13 landscape', 'Pixel 5', 'iPad Mini', 'iPad Mini landscape'];
  for (const device of devices) {
    test(`shows the whole screen on a ${device} as large as it fits, unsmoothed`, async (t) => {
      const {page, errors} = await programAtCountPrompt(t, {beforeLoad: (page) => page.emulate(KnownDevices[device])});
      const box = await canvasBox(page);
      assert.deepEqual([box.width, box.height, box.rendering], [640, 480, 'pixelated']);
      assert.ok(box.left >= 0 && box.top >= 0 && box.left + box.cssWidth <= box.innerWidth + 1e-3 &&
                box.top + box.cssHeight <= box.innerHeight + 1e-3, `${JSON.stringify(box)}: not inside the viewport`);
      assert.ok(box.status <= box.innerHeight + 1e-3, 'the status line is inside the viewport');
      assert.ok(box.scrollWidth <= box.innerWidth && box.scrollHeight <= box.innerHeight, 'the page scrolls');
      // Where 640 x 480 CSS pixels fit, whole device pixels a canvas pixel; else as large
      // as it fits: the width, or the height with the status line, used up.
      const room = box.innerWidth >= 640 + 32 && box.innerHeight >= 480 + 12 + 32 + 20;
      if (room) {
        assert.ok(Math.abs(box.cssWidth * box.ratio / 640 - Math.round(box.ratio)) < 1e-3, JSON.stringify(box));
      } else {
        assert.ok(Math.abs(box.cssWidth - box.innerWidth) < 1 || Math.abs(box.status - box.innerHeight) < 1,
                  `${JSON.stringify(box)}: room left`);
      }
      await waitForScreen(page, 'count_prompt');
      assert.deepEqual(errors, []);
    });
  }

  test('brings up the soft keyboard at a tap, and what soft keyboards send types as keys do', async (t) => {
    const {page, errors} = await programAtCountPrompt(t, {beforeLoad: (page) => page.emulate(KnownDevices['Pixel 5'])});
    await page.tap('#screen');
    assert.deepEqual(await page.evaluate(() => {
      const field = document.activeElement;
      return [field.id, field.tagName, field.readOnly, field.disabled];
    }), ['keys', 'TEXTAREA', false, false], 'an editable element has the focus');

    const session = await page.createCDPSession();
    // What Android keyboards send: a key-down without a key code (229), then the text.
    const softKey = async (text) => {
      await session.send('Input.dispatchKeyEvent', {type: 'keyDown', key: 'Unidentified', windowsVirtualKeyCode: 229});
      if (text === '\b') await page.evaluate(() => document.execCommand('delete'));
      else await session.send('Input.insertText', {text});
      await session.send('Input.dispatchKeyEvent', {type: 'keyUp', key: 'Unidentified', windowsVirtualKeyCode: 229});
    };
    for (const c of '123\b') await softKey(c);
    await waitForScreen(page, 'count_prompt_12');
    // A word's worth at once (an autocompleted or pasted entry), and Enter as a line break.
    await softKey('\b\b');
    await softKey('\b');
    await softKey('7');
    await softKey('\n');
    await waitForScreen(page, 'pattern_7');
    // A hardware key into the same field, as on a tablet with a keyboard: no echo twice.
    await typeKeys(page, 'w');
    await waitForScreen(page, 'count_prompt');
    await typeKeys(page, '12');
    await waitForScreen(page, 'count_prompt_12');
    // A keyboard that composes a word before it commits it: each character shows as it
    // is composed, a character taken back in the composition is a Backspace.
    await softKey('\b\b');
    await softKey('\b');
    for (const text of ['1', '13', '1', '12']) {
      await session.send('Input.imeSetComposition', {text, selectionStart: text.length, selectionEnd: text.length});
    }
    await waitForScreen(page, 'count_prompt_12');
    // The commit of the composed word types nothing more.
    await session.send('Input.insertText', {text: '12'});
    await sleep(200);
    await waitForScreen(page, 'count_prompt_12', {timeout: 0});
    assert.deepEqual(errors, []);
  });
});

// Served from a host, under a path of its own (build-web/ served, the page at /page/):
// an app to install, which keeps its files for visits without a network.
describe(`the page as an app in ${engine}, ${hostNames[host]}`, {skip: host === 'file' && 'an app only when served'}, () => {
  let app;
  before(async () => {
    const {server, url} = await startServer({root: dirname(pageDir), port: 0, isolation: host === 'isolated'});
    app = {server, url: `${url}page/`};
  });
  after(() => {
    app?.server.close();
    app?.server.closeAllConnections();
  });

  test('is installable: a manifest with the icons for 192 and 512 pixels, relative to wherever it is served', async (t) => {
    const manifest = JSON.parse(await readFile(join(pageDir, 'manifest.webmanifest'), 'utf8'));
    assert.deepEqual([manifest.start_url, manifest.scope, manifest.background_color, manifest.theme_color],
                     ['./', './', '#000000', '#000000']);
    assert.ok(['standalone', 'fullscreen'].includes(manifest.display), manifest.display);
    assert.ok(manifest.name && manifest.short_name);
    for (const side of [192, 512]) {
      for (const purpose of ['any', 'maskable']) {
        const icon = manifest.icons.find((i) => i.sizes === `${side}x${side}` && i.purpose === purpose);
        assert.ok(icon, `${side} ${purpose}`);
        const png = await readFile(join(pageDir, icon.src));
        assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [side, side], icon.src);
      }
    }
    if (engine !== 'chromium') return;  // the installability check is Chromium's
    const {page, errors} = await openPage(browser.browser, app.url);
    t.after(() => page.close());
    await waitForScreen(page, 'count_prompt');
    const session = await page.createCDPSession();
    assert.deepEqual(await session.send('Page.getInstallabilityErrors'), {installabilityErrors: []});
    const {url, errors: manifestErrors} = await session.send('Page.getAppManifest');
    assert.equal(url, `${app.url}manifest.webmanifest`);
    assert.deepEqual(manifestErrors, []);
    assert.deepEqual(errors, []);
  });

  test('comes up without a network once visited: the count prompt and a pattern', async (t) => {
    const {page, errors} = await openPage(browser.browser, app.url);
    t.after(() => page.close());
    await waitForScreen(page, 'count_prompt');
    await waitUntil(page, () => navigator.serviceWorker.controller !== null, {timeout: 10000});
    const cached = await page.evaluate(async () => {
      const names = await caches.keys();
      return {names, files: (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname).sort()};
    });
    assert.equal(cached.names.length, 1, cached.names.join());
    assert.ok(cached.files.includes('/page/') && cached.files.includes('/page/manifest.webmanifest'), cached.files.join());
    // Offline: the network gone (Firefox's emulation lacks it, so there the host goes).
    try {
      await page.setOfflineMode(true);
    } catch {
      app.server.closeAllConnections();
      await new Promise((done) => app.server.close(done));
      app.server = {close() {}, closeAllConnections() {}};
    }
    await page.reload({waitUntil: 'load'});
    await waitForScreen(page, 'count_prompt');
    await typeKeys(page, '7\n');
    await waitForScreen(page, 'pattern_7');
    assert.deepEqual(errors, []);
  });

  test('takes a new build in place of the cached one at the next visit, and deletes the old', async (t) => {
    // A copy of the folder served, then changed as a new build changes it.
    const root = await mkdtemp(join(tmpdir(), 'colour-pattern-build-'));
    t.after(() => rm(root, {recursive: true, force: true}));
    await cp(pageDir, join(root, 'page'), {recursive: true});
    const {server, url} = await startServer({root, port: 0, isolation: false});
    t.after(() => { server.close(); server.closeAllConnections(); });
    const {page, errors} = await openPage(browser.browser, `${url}page/`);
    t.after(() => page.close());
    await waitForScreen(page, 'count_prompt');
    await waitUntil(page, () => navigator.serviceWorker.controller !== null, {timeout: 10000});
    const [old] = await page.evaluate(() => caches.keys());
    const worker = join(root, 'page', 'worker.js');
    const next = 'colour-pattern-0123456789abcdef';
    await writeFile(worker, (await readFile(worker, 'utf8')).replace(old, next));
    await page.reload({waitUntil: 'load'});
    await waitUntil(page, (next) => caches.keys().then((names) => names.join() === next), {timeout: 10000}, next);
    await page.reload({waitUntil: 'load'});
    await waitForScreen(page, 'count_prompt');
    assert.deepEqual(errors, []);
  });
});

// The single file a user downloads and opens by double-click, offline.
describe(`colour_pattern.html opened from disk in ${engine}`, {skip: host !== 'file' && 'once, with the page from disk'}, () => {
  test('runs the program: the count prompt, a pattern and the end prompt', async (t) => {
    const {page, errors} = await openPage(browser.browser, pathToFileURL(singleFile).href);
    t.after(() => page.close());
    await waitForScreen(page, 'count_prompt');
    await typeKeys(page, '7\n');
    await waitForScreen(page, 'pattern_7');
    await typeKeys(page, 'q');
    await waitForScreen(page, 'end_prompt_7');
    assert.deepEqual(errors, []);
    // Sealed as the folder's page is, and no app: no manifest, no worker.
    assert.equal(await page.evaluate(() => new Promise((done) => {
      document.addEventListener('securitypolicyviolation', (event) => done(event.effectiveDirective));
      fetch('http://127.0.0.2:9/').catch(() => {});
    })), 'connect-src');
    assert.deepEqual(await page.evaluate(() => document.querySelectorAll('link[rel="manifest"], meta[name="screen-app"]').length), 0);
  });
});

describe(`a page that cannot run the program, in ${engine}, ${hostNames[host]}`, () => {
  const failing = async (t, breakIt) => {
    const page = await browser.browser.newPage();
    t.after(() => page.close());
    await page.evaluateOnNewDocument(breakIt);
    await page.goto(site.url, {waitUntil: 'load'});
    await waitUntil(page, () => document.getElementById('status').className === 'failed', {timeout: 5000});
    assert.equal(await page.$eval('#screen', (c) => c.getBoundingClientRect().height), 0, 'no blank canvas');
    return page.$eval('#status', (s) => s.textContent);
  };

  test('says so in a browser without WebAssembly', async (t) => {
    const text = await failing(t, () => { delete window.WebAssembly; });
    assert.equal(text, 'The program cannot start: this browser cannot run WebAssembly.');
  });

  test('says why when the program cannot be made ready, instead of "Loading…" for ever', async (t) => {
    const text = await failing(t, () => {
      const refuse = () => Promise.reject(new WebAssembly.CompileError('out of memory for code'));
      WebAssembly.instantiate = refuse;
      WebAssembly.instantiateStreaming = refuse;
    });
    assert.match(text, /^The program (could not start|stopped with an error): .*out of memory for code/);
  });
});

// axe-core inside the page, with the WCAG 2.1 A and AA rules, at every kind of screen
// the program shows and once it has ended; served plainly (the hosts serve one markup).
describe(`the page by axe-core in ${engine}, ${hostNames[host]}`, {skip: host !== 'plain' && 'once, served plainly'}, () => {
  test('finds no WCAG 2.1 A or AA violation at the count prompt, the pattern, the end prompt or the end', async (t) => {
    const {page, errors} = await programAtCountPrompt(t);
    const steps = [['', 'count_prompt'], ['7\n', 'pattern_7'], ['q', 'end_prompt_7'], ['x', 'the end']];
    for (const [keys, screen] of steps) {
      await typeKeys(page, keys);
      if (screen === 'the end') await waitUntil(page, () => document.body.dataset.ended === 'true');
      else await waitForScreen(page, screen);
      assert.deepEqual(await axeViolations(page), [], `axe-core ${axeVersion} at ${screen}`);
    }
    assert.deepEqual(errors, []);
  });
});

// Zoomed in with a pinch, on a phone and on a desktop's touchpad: the visual viewport
// magnified, the page's layout as it was, and the keys still the program's. Chromium
// synthesises the pinch (a touchpad's: its touch pinch does nothing in headless
// emulation); a desktop browser's own zoom is the device pixel ratio's test above. Served
// plainly: the zoom is the same on every host.
describe(`the page zoomed in with a pinch in ${engine}, ${hostNames[host]}`,
         {skip: (engine !== 'chromium' && 'Chromium synthesises pinches') || (host !== 'plain' && 'once, served plainly')}, () => {
  let palette;
  before(async () => {
    palette = JSON.parse(await readFile(join(expectedDir, 'palette.json'), 'utf8'));
  });

  // The laid-out canvas and the visual viewport, in CSS pixels of the layout.
  const view = (page) => page.evaluate(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    return {box: [box.left, box.top, box.width, box.height],
            scale: visualViewport.scale, offset: [visualViewport.offsetLeft, visualViewport.offsetTop]};
  });

  // Where the expected screen `name` and what is on the screen differ, as a person sees it:
  // a screenshot of the zoomed view, looked at in the middle of every third canvas pixel
  // within it. Empty when they agree everywhere; the number of pixels looked at too.
  async function seenDifference(page, name) {
    const expected = await expectedScreen(name);
    const shot = await page.screenshot({encoding: 'base64'});
    const seen = await page.evaluate(async (shot) => {
      const bytes = Uint8Array.from(atob(shot), (c) => c.charCodeAt(0));
      const image = await createImageBitmap(new Blob([bytes], {type: 'image/png'}));
      const context = new OffscreenCanvas(image.width, image.height).getContext('2d');
      context.drawImage(image, 0, 0);
      const data = context.getImageData(0, 0, image.width, image.height).data;
      const box = document.getElementById('screen').getBoundingClientRect();
      const perCss = image.width / visualViewport.width;  // screenshot pixels a CSS pixel, as zoomed
      const out = [];
      for (let y = 1; y < 480; y += 3) {
        for (let x = 1; x < 640; x += 3) {
          const sx = Math.floor((box.left + (x + 0.5) * box.width / 640 - visualViewport.offsetLeft) * perCss);
          const sy = Math.floor((box.top + (y + 0.5) * box.height / 480 - visualViewport.offsetTop) * perCss);
          if (sx < 0 || sy < 0 || sx >= image.width || sy >= image.height) continue;
          const i = 4 * (sy * image.width + sx);
          out.push([x, y, (data[i] << 16) | (data[i + 1] << 8) | data[i + 2]]);
        }
      }
      return out;
    }, shot);
    const wrong = seen.filter(([x, y, rgb]) => palette[expected.indices[y * 640 + x]] !== rgb);
    return {looked: seen.length, difference: wrong.slice(0, 5).map(([x, y, rgb]) =>
      `(${x}, ${y}) shows ${rgb.toString(16)} for ${palette[expected.indices[y * 640 + x]].toString(16)}`).join('; ')};
  }

  async function shownZoomed(page, name) {
    await waitForScreen(page, name);
    const {looked, difference} = await seenDifference(page, name);
    assert.equal(difference, '', `${name} as seen zoomed in`);
    return looked;
  }

  const cases = [
    {what: 'a desktop window', setup: (page) => page.setViewport({width: 800, height: 600})},
    {what: 'a Pixel 5', setup: (page) => page.emulate(KnownDevices['Pixel 5']), phone: true},
  ];
  for (const {what, setup, phone} of cases) {
    test(`on ${what}: the screen magnified twice, laid out as before, and the keys still reach the program`, async (t) => {
      const {page, errors} = await programAtCountPrompt(t, {beforeLoad: setup});
      const unzoomed = await view(page);
      const session = await page.createCDPSession();
      // About the screen's top left corner, where the prompt is.
      await session.send('Input.synthesizePinchGesture', {x: unzoomed.box[0] + 8, y: unzoomed.box[1] + 8, scaleFactor: 2,
                                                          gestureSourceType: 'mouse'});
      await waitUntil(page, () => Math.abs(visualViewport.scale - 2) < 0.01, {timeout: 5000});
      // The page laid out anew after the zoom, if it did, before it is looked at.
      await sleep(200);
      const zoomed = await view(page);
      assert.deepEqual(zoomed.box, unzoomed.box, 'the canvas laid out anew for the zoom');
      const whole = await shownZoomed(page, 'count_prompt');
      // Part of the screen in view (a quarter of it on the desktop, half of the phone's).
      assert.ok(whole > 2000 && whole < 0.6 * (640 / 3) * (480 / 3), `${whole} canvas pixels looked at`);

      if (phone) {
        // A tap still brings up the soft keyboard, whose characters the program takes.
        await page.tap('#screen');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');
        for (const text of ['1', '2']) await session.send('Input.insertText', {text});
      } else {
        await typeKeys(page, '12');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
      }
      await shownZoomed(page, 'count_prompt_12');
      await typeKeys(page, '\b\b7\n');
      await shownZoomed(page, 'pattern_7');
      assert.ok(Math.abs(await page.evaluate(() => visualViewport.scale) - 2) < 0.01, 'the zoom kept');
      assert.deepEqual(errors, []);
    });
  }
});
