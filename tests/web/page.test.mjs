// The colour pattern page in headless Chromium: real key presses into the page, the
// canvas read back and compared pixel for pixel with the expected screens that the
// window's end-to-end tests use (written by expected_screens).
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {
  canvasPixels, launchBrowser, openPage, servePage, typeKeys, waitForScreen,
} from './browser.mjs';
import {installProbe} from './probe.mjs';

let chromium, server;
before(async () => {
  [chromium, server] = await Promise.all([launchBrowser(), servePage()]);
});
after(async () => {
  await chromium?.close();
  await server?.close();
});

// A fresh tab, a fresh program: at the count prompt, with nothing logged as an error.
async function programAtCountPrompt(t) {
  const opened = await openPage(chromium.browser, server.url);
  t.after(() => opened.page.close());
  await waitForScreen(opened.page, 'count_prompt');
  return opened;
}

// Stops the program thread where it is, so that keys pile up in the queue, and lets
// it go on. The page's main thread runs on: it still takes keys and paints.
async function freezeProgram(page) {
  const [worker] = page.workers();
  assert.ok(worker, 'the program thread has a worker');
  const session = worker.client;
  await session.send('Debugger.enable');
  const paused = new Promise((done) => session.once('Debugger.paused', done));
  await session.send('Debugger.pause');
  await paused;
  return async () => {
    await session.send('Debugger.resume');
    await session.send('Debugger.disable');
  };
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

describe('the page', () => {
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

  test('takes the keys it uses from the page: Backspace edits, Tab, F5 and arrows do nothing else', async (t) => {
    const {page, errors} = await programAtCountPrompt(t);
    await typeKeys(page, '123');
    for (const key of ['Backspace', 'Tab', 'F5', 'ArrowLeft', 'F1', 'Escape']) await page.keyboard.press(key);
    await waitForScreen(page, 'count_prompt_12');
    // Not reloaded by F5, the focus not moved by Tab.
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
      [['F5'], true], [['F12'], true], [['ArrowUp'], true], [['Control', 'w'], true],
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

  for (const [typed, screen] of [['7', 'pattern_7'], ['2.5', 'pattern_2.5'], ['640', 'pattern_640']]) {
    test(`draws the pattern and the bar for the count ${typed}`, async (t) => {
      const {page, errors} = await programAtCountPrompt(t);
      await typeKeys(page, `${typed}\n`);
      await waitForScreen(page, screen);
      assert.deepEqual(errors, []);
    });
  }

  test('paints the canvas only when pixels changed: the still picture redrawn costs nothing', async (t) => {
    const page = await chromium.browser.newPage();
    t.after(() => page.close());
    await page.evaluateOnNewDocument(installProbe);
    await page.goto(server.url, {waitUntil: 'load'});
    await waitForScreen(page, 'count_prompt');
    await typeKeys(page, '7\n');
    await waitForScreen(page, 'pattern_7');
    await sleep(100);
    const painted = await page.evaluate(async () => {
      const {puts, frames} = window.__probe;
      const before = {puts: puts.length, frames: frames.length};
      await new Promise((done) => setTimeout(done, 500));
      return {puts: puts.length - before.puts, frames: frames.length - before.frames};
    });
    assert.ok(painted.frames >= 10, `${painted.frames} animation frames ran`);
    assert.equal(painted.puts, 0, 'paints while the program redraws the same picture');
  });

  test('hands Ctrl and left Alt combinations over as keys of their own, not as the letter', async (t) => {
    const {page, errors} = await programAtCountPrompt(t);
    await typeKeys(page, '7\n');
    await waitForScreen(page, 'pattern_7');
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
    const {page, errors} = await programAtCountPrompt(t);
    await typeKeys(page, '7\n');
    await waitForScreen(page, 'pattern_7');
    await typeKeys(page, 'w');
    await waitForScreen(page, 'count_prompt');
    await typeKeys(page, '2\n4');
    await waitForScreen(page, 'first_value_prompt_2_4');
    await typeKeys(page, '\n12\n');
    await waitForScreen(page, 'pattern_entered_4_12');
    assert.deepEqual(errors, []);
  });

  test('ends after "q" and a key at the end prompt, and then stays still, saying so', async (t) => {
    const {page, errors} = await programAtCountPrompt(t);
    await typeKeys(page, '7\n');
    await waitForScreen(page, 'pattern_7');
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

  test('keeps keys typed while the program is busy and hands them over in order', async (t) => {
    const {page, errors} = await programAtCountPrompt(t);
    await typeKeys(page, '7\n');
    await waitForScreen(page, 'pattern_7');
    const resume = await freezeProgram(page);
    await typeKeys(page, 'w2\n4');
    await resume();
    await waitForScreen(page, 'first_value_prompt_2_4');
    assert.deepEqual(errors, []);
  });

  test('keeps at most 15 keys of a flood typed while the program is busy', async (t) => {
    const {page, errors} = await programAtCountPrompt(t);
    await typeKeys(page, '7\n');
    await waitForScreen(page, 'pattern_7');
    const resume = await freezeProgram(page);
    await typeKeys(page, 'w' + '1234567890'.repeat(4));
    await resume();
    // "w" and fourteen digits reached the program; the other 26 digits were lost.
    await waitForScreen(page, 'count_prompt_flooded');
    await sleep(300);
    await waitForScreen(page, 'count_prompt_flooded', {timeout: 0});
    assert.deepEqual(errors, []);
  });
});

describe('a page that cannot run the program', () => {
  let plain;
  before(async () => { plain = await servePage({isolation: false}); });
  after(async () => { await plain?.close(); });

  test('says why when it is not cross-origin isolated, instead of showing a blank canvas', async (t) => {
    const page = await chromium.browser.newPage();
    t.after(() => page.close());
    await page.goto(plain.url, {waitUntil: 'load'});
    const status = await page.$eval('#status', (s) => ({text: s.textContent, kind: s.className}));
    assert.equal(status.kind, 'failed');
    assert.match(status.text, /cannot start/);
    assert.match(status.text, /Cross-Origin-Opener-Policy: same-origin/);
    assert.match(status.text, /Cross-Origin-Embedder-Policy: require-corp/);
    assert.equal(await page.evaluate(() => typeof window.Module), 'undefined', 'the program is not loaded');
    assert.equal(await page.$eval('#screen', (c) => c.getBoundingClientRect().height), 0, 'no blank canvas');
  });

  test('says so in a browser without WebAssembly threads', async (t) => {
    const page = await chromium.browser.newPage();
    t.after(() => page.close());
    await page.evaluateOnNewDocument(() => {
      const Memory = WebAssembly.Memory;
      WebAssembly.Memory = function (descriptor) {
        if (descriptor?.shared) throw new TypeError('no shared memory here');
        return new Memory(descriptor);
      };
    });
    await page.goto(server.url, {waitUntil: 'load'});
    const status = await page.$eval('#status', (s) => ({text: s.textContent, kind: s.className}));
    assert.deepEqual(status, {
      text: 'The colour pattern cannot start: This browser cannot run WebAssembly threads (shared memory).',
      kind: 'failed'});
    assert.equal(await page.$eval('#screen', (c) => c.getBoundingClientRect().height), 0, 'no blank canvas');
  });
});
