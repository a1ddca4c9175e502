#!/usr/bin/env node
// Runs the browser tests for every engine on every kind of host: page.test.mjs in
// Chromium and Firefox, each served cross-origin isolated, served plainly and opened
// from disk, and webkit.test.mjs in WebKitGTK; and audits.test.mjs once (the markup
// checker, and Lighthouse in Chromium on the page served plainly). Each run is a node --test process of
// its own with its own browser, JOBS (default: the cores, at most 7) at a time; a
// run's report is printed whole when it ends, and a WebKit run whose driver stalled is
// run once more. Exits 1 when any run failed.
//   node tests/web/run_all.mjs [ENGINE... | audits]     (./dev.sh web test builds first)
import {spawn} from 'node:child_process';
import {availableParallelism} from 'node:os';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

import {engines, hosts} from './browser.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const wanted = process.argv.slice(2);
const runs = [];
for (const engine of [...engines, 'webkit']) {
  if (wanted.length > 0 && !wanted.includes(engine)) continue;
  if (engine === 'webkit') runs.push({engine, host: 'every host', file: 'webkit.test.mjs'});
  else for (const host of hosts) runs.push({engine, host, file: 'page.test.mjs'});
}
if (wanted.length === 0 || wanted.includes('audits')) {
  runs.push({engine: 'chromium', host: 'the markup and Lighthouse', file: 'audits.test.mjs'});
}

// What a run says when WebKitWebDriver left a command unanswered (webkit.mjs's
// DriverStalled): a loaded machine now and then makes the driver stall.
const driverStalled = /DriverStalled/;

function runOnce({engine, host, file}) {
  const started = Date.now();
  return new Promise((done) => {
    const env = {...process.env, COLOUR_PATTERN_ENGINE: engine, COLOUR_PATTERN_HOST: host};
    const child = spawn(process.execPath, ['--test', '--test-reporter=spec', join(here, file)], {env});
    let output = '';
    child.stdout.on('data', (chunk) => { output += chunk; });
    child.stderr.on('data', (chunk) => { output += chunk; });
    child.on('close', (code) => {
      const seconds = ((Date.now() - started) / 1000).toFixed(1);
      done({passed: code === 0, report: `=== ${engine}, ${host}: ${code === 0 ? 'passed' : 'FAILED'} in ${seconds} s\n${output}`});
    });
  });
}

// A WebKit run whose driver stalled is run once more, with a new driver and browsers,
// and both reports are printed: a page that hangs its browser stalls the second run too.
async function run(next) {
  const first = await runOnce(next);
  if (first.passed || next.engine !== 'webkit' || !driverStalled.test(first.report)) {
    console.log(first.report);
    return first.passed;
  }
  const second = await runOnce(next);
  console.log(`${first.report}\n=== ${next.engine}: the driver stopped answering; run once more\n${second.report}`);
  return second.passed;
}

const jobs = Math.max(1, Number(process.env.JOBS) || Math.min(7, availableParallelism()));
const queue = [...runs];
const results = [];
await Promise.all(Array.from({length: Math.min(jobs, queue.length)}, async () => {
  while (queue.length > 0) {
    const next = queue.shift();
    results.push({...next, passed: await run(next)});
  }
}));
const failed = results.filter((r) => !r.passed);
console.log(`${results.length - failed.length} of ${results.length} browser test runs passed` +
            (failed.length ? `; failed: ${failed.map((r) => `${r.engine} (${r.host})`).join(', ')}` : ''));
process.exitCode = failed.length ? 1 : 0;
