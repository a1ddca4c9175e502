// The colour pattern page in WebKitGTK (the engine of GNOME Web, the closest stand-in
// for Safari here), on every kind of host: the count prompt, a pattern and the end,
// with real key presses and the canvas compared pixel for pixel. Runs when
// COLOUR_PATTERN_ENGINE is webkit (run_all.mjs does).
import assert from 'node:assert/strict';
import {readFile} from 'node:fs/promises';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {axeVersion, axeViolations} from './audits.mjs';
import {canvasPixels, engine, expectedDir, hostNames, hosts, pageSite, typeKeys, waitForScreen, waitUntil} from './browser.mjs';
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

      test('has no WCAG 2.1 A or AA violation by axe-core at the count prompt, the pattern, the end prompt or the end',
           {skip: kind !== 'plain' && 'once, served plainly'}, async (t) => {
        const page = await openAtCountPrompt(t);
        for (const [keys, screen] of [['', 'count_prompt'], ['7\n', 'pattern_7'], ['q', 'end_prompt_7'], ['x', 'the end']]) {
          await typeKeys(page, keys);
          if (screen === 'the end') await waitUntil(page, () => document.body.dataset.ended === 'true');
          else await waitForScreen(page, screen);
          assert.deepEqual(await axeViolations(page), [], `axe-core ${axeVersion} at ${screen}`);
        }
      });

      for (const {typed, pattern, quitKey, endPrompt} of patternCases) {
        test(`draws the pattern for the count ${typed}, and ends after "${quitKey}" and a key`, async (t) => {
          const page = await openAtCountPrompt(t);
          await typeKeys(page, `${typed}\n`);
          await waitForScreen(page, pattern);
          await typeKeys(page, quitKey);
          await waitForScreen(page, endPrompt);
          await typeKeys(page, 'x');
          await waitUntil(page, () => document.body.dataset.ended === 'true');
          assert.match(await page.evaluate(() => document.getElementById('status').textContent), /The program has ended/);
          assert.ok((await canvasPixels(page)).every((v, i) => (i % 4 === 3 ? v === 255 : v === 0)), 'the canvas is cleared');
        });
      }
    });
  }
});
