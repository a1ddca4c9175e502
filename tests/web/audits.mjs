// The checkers web developers use, as the browser tests run them: axe-core inside the
// page, for the WCAG 2.1 A and AA rules.
import {readFileSync} from 'node:fs';
import {createRequire} from 'node:module';

import {waitUntil} from './browser.mjs';

const require = createRequire(import.meta.url);
const axeSource = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
export const axeVersion = require('axe-core/package.json').version;
export const wcagTags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];

// What axe-core finds against the WCAG 2.1 A and AA rules in the page as it is now: one
// line a violation, with the elements it names. The script goes in through the driver,
// which the page's policy does not govern.
export async function axeViolations(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) {
    await (page.evaluateScript ? page.evaluateScript(axeSource) : page.evaluate(axeSource));
  }
  await page.evaluate((tags) => {
    window.__axe = null;
    window.axe.run(document, {runOnly: {type: 'tag', values: tags}, resultTypes: ['violations']}).then(
      (results) => {
        window.__axe = results.violations.map((v) => `${v.id} (${v.impact}): ${v.help}; at ` +
                                                     v.nodes.map((node) => node.target.join(' ')).join(', '));
      },
      (error) => { window.__axe = [`axe-core failed: ${error}`]; });
  }, wcagTags);
  await waitUntil(page, () => window.__axe !== null, {timeout: 20000, polling: 50});
  return page.evaluate(() => window.__axe);
}
