// The page as the checkers web developers use see it, once for the build (run_all.mjs
// runs it in Chromium, served plainly): the Nu HTML checker over both pages' markup,
// and Lighthouse's accessibility and best-practices audits of the page served. axe-core
// runs inside the page in every engine, in page.test.mjs and webkit.test.mjs.
import assert from 'node:assert/strict';
import {execFile} from 'node:child_process';
import {createRequire} from 'node:module';
import {readFile} from 'node:fs/promises';
import {join, resolve} from 'node:path';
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

  // One run of the checker for both files (most of its time is Java's start).
  const files = {'the folder\'s index.html': join(pageDir, 'index.html'), 'the single file': singleFile};
  let checked;
  before(async () => {
    const jar = String(require('vnu-jar'));
    const {stdout} = await promisify(execFile)('java', ['-jar', jar, '--format', 'json', '--stdout', '--exit-zero-always',
                                                        ...Object.values(files)], {maxBuffer: 1 << 24});
    checked = JSON.parse(stdout).messages;
  });

  for (const [what, file] of Object.entries(files)) {
    test(`finds no error in ${what}, and warns only of the policy's hashes`, async (t) => {
      const messages = checked.filter((m) => new URL(m.url).pathname === resolve(file));
      const said = (m) => `${m.type}${m.subType ? ` (${m.subType})` : ''} at line ${m.lastLine}: ${m.message}`;
      const warnings = messages.filter((m) => m.type === 'info' && m.subType === 'warning');
      const others = messages.filter((m) => !warnings.includes(m) && m.type !== 'info');
      assert.deepEqual(others.map(said), [], 'errors');
      assert.deepEqual(warnings.filter((m) => !policyUnseen.some((known) => known.test(m.message))).map(said), [],
                       'warnings of anything but the policy\'s hashes');
      // One for each inline script and style: the checker read the whole page.
      const html = await readFile(file, 'utf8');
      assert.equal(warnings.length, html.match(/<script>[\s\S]*?<\/script>|<style>[\s\S]*?<\/style>/g).length);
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
