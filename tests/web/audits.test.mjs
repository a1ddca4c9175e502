// The page as the checkers web developers use see it, once for the build (run_all.mjs
// runs it in Chromium, served plainly): the Nu HTML checker over both pages' markup,
// and Lighthouse's accessibility and best-practices audits of the page served. axe-core
// runs inside the page in every engine, in page.test.mjs and webkit.test.mjs.
import assert from 'node:assert/strict';
import {execFile} from 'node:child_process';
import {createRequire} from 'node:module';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';
import {promisify} from 'node:util';
import lighthouse from 'lighthouse';

import {launchBrowser, newTab, pageDir, pageSite, singleFile} from './browser.mjs';

const require = createRequire(import.meta.url);

describe('the page\'s markup, by the Nu HTML checker', () => {
  // What the checker cannot know: that the policy's hashes allow the page's own inline
  // style and scripts. It warns once for each of them (the style, the page's script,
  // the module and its start); nothing else may be said.
  const policyUnseen = [
    /^Inline style violates Content Security Policy \(meta tag\): blocked by “style-src” directive/,
    /^Inline script violates Content Security Policy \(meta tag\): blocked by “script-src” directive/,
  ];

  for (const [what, file] of [['the folder\'s index.html', join(pageDir, 'index.html')], ['the single file', singleFile]]) {
    test(`finds no error in ${what}, and warns only of the policy's hashes`, async (t) => {
      const jar = String(require('vnu-jar'));
      const {stdout} = await promisify(execFile)('java', ['-jar', jar, '--format', 'json', '--stdout', '--exit-zero-always', file],
                                                  {maxBuffer: 1 << 24});
      const messages = JSON.parse(stdout).messages;
      const said = (m) => `${m.type}${m.subType ? ` (${m.subType})` : ''} at line ${m.lastLine}: ${m.message}`;
      const warnings = messages.filter((m) => m.type === 'info' && m.subType === 'warning');
      const others = messages.filter((m) => !warnings.includes(m) && m.type !== 'info');
      assert.deepEqual(others.map(said), [], 'errors');
      assert.deepEqual(warnings.filter((m) => !policyUnseen.some((known) => known.test(m.message))).map(said), [],
                       'warnings of anything but the policy\'s hashes');
      t.diagnostic(`vnu ${require('vnu-jar/package.json').version}: ${messages.length} messages, ` +
                   `${warnings.length} warnings of the policy's hashes`);
    });
  }
});

describe('the page served plainly, by Lighthouse in Chromium', () => {
  let browser, site;
  before(async () => {
    [browser, site] = await Promise.all([launchBrowser('chromium'), pageSite('plain')]);
  });
  after(async () => {
    await browser?.close();
    await site?.close();
  });

  test('scores 100 for accessibility and best practices, and has a description', async (t) => {
    const page = await newTab(browser.browser);
    t.after(() => page.close());
    const {lhr} = await lighthouse(site.url, {logLevel: 'error', onlyCategories: ['accessibility', 'best-practices', 'seo']},
                                   undefined, page);
    const failed = (category) => lhr.categories[category].auditRefs.map((ref) => lhr.audits[ref.id])
      .filter((audit) => audit.score !== null && audit.score < 1).map((audit) => `${audit.id}: ${audit.title}`);
    t.diagnostic(`Lighthouse ${lhr.lighthouseVersion} in ${lhr.environment.hostUserAgent.match(/Chrome\/[\d.]+/)}: ` +
                 Object.values(lhr.categories).map((c) => `${c.title} ${Math.round(c.score * 100)}`).join(', ') +
                 (failed('seo').length ? ` (SEO misses ${failed('seo').join('; ')})` : ''));
    assert.deepEqual(lhr.runWarnings, []);
    for (const category of ['accessibility', 'best-practices']) {
      assert.equal(lhr.categories[category].score, 1, `${category}: ${failed(category).join('; ')}`);
    }
    assert.equal(lhr.audits['meta-description'].score, 1, lhr.audits['meta-description'].title);
  });
});
