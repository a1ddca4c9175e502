// The colour pattern page in WebKitGTK (the engine of GNOME Web, the closest stand-in
// for Safari here), on every kind of host: the count prompt, a pattern and the end,
// with real key presses and the canvas compared pixel for pixel. Runs when
// COLOUR_PATTERN_ENGINE is webkit (run_all.mjs does).
import assert from 'node:assert/strict';
import {readFile} from 'node:fs/promises';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {canvasPixels, engine, expectedDir, hostNames, hosts, pageSite, typeKeys, waitForScreen} from './browser.mjs';
import {launchWebKit} from './webkit.mjs';

// The windows' table of counts typed at the first prompt (written beside the expected screens).
const patternCases = JSON.parse(await readFile(join(expectedDir, 'pattern_cases.json'), 'utf8'));

const skip = engine !== 'webkit' && 'COLOUR_PATTERN_ENGINE is not webkit';

describe('the page in WebKitGTK', {skip}, () => {
  let webkit;
  before(async () => { webkit = await launchWebKit(); });
  after(async () => { await webkit?.close(); });

  for (const kind of hosts) {
    describe(hostNames[kind], () => {
      let site;
      before(async () => { site = await pageSite(kind); });
      after(async () => { await site?.close(); });

      const openAtCountPrompt = async (t) => {
        const page = await webkit.browser.newPage();
        t.after(() => page.close());
        await page.goto(site.url);
        await waitForScreen(page, 'count_prompt');
        return page;
      };

      test('shows the count prompt and echoes what is typed', async (t) => {
        const page = await openAtCountPrompt(t);
        await typeKeys(page, '123\b');
        await waitForScreen(page, 'count_prompt_12');
      });

      test('refuses a fetch to another origin by its policy', async (t) => {
        const page = await openAtCountPrompt(t);
        const refused = await page.evaluate(() => new Promise((done) => {
          const seen = [];
          document.addEventListener('securitypolicyviolation', (event) => seen.push(event.effectiveDirective));
          fetch('http://127.0.0.2:9/').then(() => done({fetched: true, seen}), () => setTimeout(() => done({fetched: false, seen}), 100));
        }));
        assert.deepEqual(refused, {fetched: false, seen: ['connect-src']});
      });

      for (const {typed, pattern, quitKey, endPrompt} of patternCases) {
        test(`draws the pattern for the count ${typed}, and ends after "${quitKey}" and a key`, async (t) => {
          const page = await openAtCountPrompt(t);
          await typeKeys(page, `${typed}\n`);
          await waitForScreen(page, pattern);
          await typeKeys(page, quitKey);
          await waitForScreen(page, endPrompt);
          await typeKeys(page, 'x');
          const deadline = Date.now() + 5000;
          while (!(await page.evaluate(() => document.body.dataset.ended === 'true'))) {
            assert.ok(Date.now() < deadline, 'the page did not say that the program ended');
            await new Promise((done) => setTimeout(done, 50));
          }
          assert.match(await page.evaluate(() => document.getElementById('status').textContent), /The program has ended/);
          assert.ok((await canvasPixels(page)).every((v, i) => (i % 4 === 3 ? v === 255 : v === 0)), 'the canvas is cleared');
        });
      }
    });
  }
});
